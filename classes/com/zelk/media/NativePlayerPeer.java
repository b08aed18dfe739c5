/*
 * Holds the native player handle of a PlatformPlayer and calls the media natives. Blocking
 * natives run inside the asynchronous-call loop; the handle is read under the peer's monitor
 * before each call, so a player closed during a wait is never called again. Handles are the
 * engine's ever-increasing ids, so a late event for a closed player cannot reach a new one.
 */
package com.zelk.media;

import com.zelk.system.AsynchNative;

final class NativePlayerPeer extends NativePeer {
    NativePlayerPeer(int nativeType, PlatformPlayer player, int handle) {
        this.nativeType = nativeType;
        this.player = player;
        this.handle = handle;
    }

    /** Makes the native player: 0 made, -1 none (not an error), -2 failure. */
    int create(int arg, byte[] data, int count) throws MediaFailure {
        int r = createPlayer0(player, nativeType, arg, data, count);
        if (r == -1) {
            return -2;
        }
        if (r == 0) {
            return -1;
        }
        synchronized (this) {
            handle = r;
            ContentTypeRegistry.registerHandle(r, player);
        }
        return 0;
    }

    /** Opens the PCM output with format and the first chunk: 0, or -1 when it does not open. */
    int prepare(int format, byte[] data, int count) throws MediaFailure {
        int h;
        synchronized (this) {
            h = handle;
        }
        int r = openWaveOut0(player, nativeType, format, h, data, count);
        if (r == 0) {
            return -1;
        }
        synchronized (this) {
            if (handle == 0) {
                handle = r;
                ContentTypeRegistry.registerHandle(r, player);
            }
        }
        return 0;
    }

    /** Runs a numbered command; -2 when there is no native player. */
    int command(int command, int a, int b, int c, Object d) {
        int r = -2;
        boolean first = true;
        while (AsynchNative.asynchNativeStep()) {
            int h;
            synchronized (this) {
                h = handle;
                if (command == 2) {
                    handle = 0;
                    if (h != 0) {
                        ContentTypeRegistry.unregisterHandle(h);
                    }
                }
            }
            if (h == 0) {
                if (first) {
                    r = -2;
                }
                continue;  // no wait was asked for, so the loop ends here
            }
            first = false;
            r = playerCommand0(h, nativeType, command, a, b, c, d);
        }
        return r;
    }

    /** A capability of the native type. */
    int getParameter(int key) {
        return getParameter0(nativeType, key);
    }

    /** Writes a chunk (last: 0 more follows, 1 end, -1 the source failed); may wait for the device. */
    int write(byte[] data, int count, int last) {
        int r = -1;
        boolean first = true;
        while (AsynchNative.asynchNativeStep()) {
            int h;
            synchronized (this) {
                h = handle;
            }
            if (h == 0) {
                if (first) {
                    r = -1;
                }
                continue;  // no wait was asked for, so the loop ends here
            }
            first = false;
            r = streamWrite0(player, h, nativeType, data, 0, count, last);
        }
        return r;
    }

    static void shortEvent(int handle, int status, int data1, int data2) {
        echo0(handle, status, data1, data2);
    }

    static int longEvent(int handle, byte[] data, int offset, int length) {
        return unsupportedQuery0(handle, data, offset, length);
    }

    /** Opens the native media layer (one more user). */
    static void openMedia() {
        open0();
    }

    /** Closes the native media layer (one user fewer). */
    static void closeMedia() {
        close0();
    }

    /** The engine's player for type over content; its id, 0 when none. */
    private static native int createPlayer0(PlatformPlayer player, int type, int arg, byte[] data, int count);

    private static native int playerCommand0(int handle, int type, int command, int a, int b, int c, Object d);

    private static native int getParameter0(int type, int key);

    /** format: channels | bits << 4 | rate << 12. */
    private static native int openWaveOut0(PlatformPlayer player, int type, int format, int handle, byte[] data, int count);

    private static native int streamWrite0(PlatformPlayer player, int handle, int type, byte[] data, int offset, int count, int last);

    private static native int echo0(int handle, int status, int data1, int data2);

    private static native int unsupportedQuery0(int handle, byte[] data, int offset, int length);

    private static native int open0();

    private static native int close0();
}
