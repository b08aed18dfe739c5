/*
 * What every SMS message holds: its "sms://" address with the number and port taken from it,
 * and the time it was sent.
 */
package com.zelk.wma;

import java.util.Date;

import javax.wireless.messaging.Message;

public abstract class MessageBase implements Message {
    String address;
    String number;
    int port = -1;
    Date timestamp;

    public String getAddress() {
        return address;
    }

    /** Keeps the address as given; it is parsed again before sending. */
    public void setAddress(String addr) {
        address = addr;
        number = null;
        port = 0;
    }

    public Date getTimestamp() {
        return timestamp;
    }

    /** "sms://" + number (+ ":" + port when there is one), or null without a number. */
    static String buildAddress(String number, int port) {
        if (number == null) {
            return null;
        }
        return port == -1 ? "sms://" + number : "sms://" + number + ":" + port;
    }

    /** Takes number and port from the address; IllegalArgumentException when it is malformed. */
    void parseAddress() {
        if (address == null) {
            number = null;
            port = -1;
            return;
        }
        if (!address.toLowerCase().startsWith("sms://")) {
            throw new IllegalArgumentException();
        }
        int c = address.indexOf(':', 6);
        if (c == 6 && address.length() > 7) {
            number = null;
            port = parsePort(address.substring(7));
        } else if (c > 6 && c < address.length() - 1) {
            String n = address.substring(6, c);
            SmsConnection.checkNumber(n);
            int p = parsePort(address.substring(c + 1));
            number = n;
            port = p;
        } else if (c < 0) {
            String n = address.substring(6);
            SmsConnection.checkNumber(n);
            number = n;
            port = -1;
        } else {
            throw new IllegalArgumentException("Invalid argument: " + address);
        }
    }

    /** A decimal port 0..65535. */
    private static int parsePort(String text) {
        int p = Integer.parseInt(text);
        if (p < 0 || p > 65535) {
            throw new IllegalArgumentException("Illegal port: " + p);
        }
        return p;
    }
}
