/*
 * An SMS message whose payload is bytes, kept and handed out without copying.
 */
package com.zelk.wma;

import javax.wireless.messaging.BinaryMessage;

public final class BinaryMessageImpl extends MessageBase implements BinaryMessage {
    byte[] data;

    public byte[] getPayloadData() {
        return data;
    }

    public void setPayloadData(byte[] d) {
        data = d;
    }
}
