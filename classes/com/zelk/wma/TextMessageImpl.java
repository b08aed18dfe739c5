/*
 * An SMS message whose payload is text.
 */
package com.zelk.wma;

import javax.wireless.messaging.TextMessage;

public final class TextMessageImpl extends MessageBase implements TextMessage {
    String text;

    public String getPayloadText() {
        return text;
    }

    public void setPayloadText(String data) {
        text = data;
    }
}
