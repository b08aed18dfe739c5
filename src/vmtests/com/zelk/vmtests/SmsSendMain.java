/*
 * A start class that sends one text message: the first argument names the destination
 * ("number:port" or "number"), the rest is the text. It prints "sent" or the failure; the
 * end-to-end push tests use it as the other instance.
 */
package com.zelk.vmtests;

import javax.microedition.io.Connector;
import javax.wireless.messaging.MessageConnection;
import javax.wireless.messaging.TextMessage;

public final class SmsSendMain {
    /** No instances. */
    private SmsSendMain() {
    }

    public static void main(String[] args) {
        try {
            StringBuffer text = new StringBuffer();
            for (int i = 1; i < args.length; i++) {
                text.append(i > 1 ? " " : "").append(args[i]);
            }
            MessageConnection c = (MessageConnection) Connector.open("sms://" + args[0]);
            TextMessage m = (TextMessage) c.newMessage(MessageConnection.TEXT_MESSAGE);
            m.setPayloadText(text.toString());
            c.send(m);
            c.close();
            System.out.println("sent");
        } catch (Throwable t) {
            System.out.println("send failed: " + t);
        }
    }
}
