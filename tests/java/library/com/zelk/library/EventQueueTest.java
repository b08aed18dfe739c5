/*
 * The event-word ring, its encoders and the dispatcher's handling of words (compiled from the
 * library sources on the host with a stand-in for the runtime).
 */
package com.zelk.library;

import static com.zelk.library.LibraryCopies.eventCopy;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;

class EventQueueTest {
    /** Calls a method declared by the target or its superclasses (static when the target is a Class). */
    static Object call(Object target, String name, Class<?>[] types, Object... args) throws Throwable {
        Class<?> owner = target instanceof Class<?> c ? c : target.getClass();
        Method m = null;
        for (Class<?> k = owner; m == null && k != null; k = k.getSuperclass()) {
            try {
                m = k.getDeclaredMethod(name, types);
            } catch (NoSuchMethodException e) {
                // Look in the superclass.
            }
        }
        m.setAccessible(true);
        try {
            return m.invoke(target instanceof Class<?> ? null : target, args);
        } catch (java.lang.reflect.InvocationTargetException e) {
            throw e.getCause();
        }
    }

    static final Class<?>[] NONE = {};
    static final Class<?>[] INT = {int.class};

    /** How often the stand-in runtime was told that signal events are pending. */
    static int pendingRaised() throws Exception {
        return eventCopy("VMRuntime").getField("pendingRaised").getInt(null);
    }

    @Test
    void theRingHolds255WordsAndSignalsOnlyWhenItWasEmpty() throws Throwable {
        Object q = eventCopy("NativeEventQueue").getConstructor().newInstance();
        int before = pendingRaised();
        assertEquals(true, call(q, "isEmpty", NONE));
        assertEquals(-1, call(q, "next", NONE));
        for (int i = 0; i < 256; i++) {
            call(q, "push", INT, i * 16 + 3);
        }
        assertEquals(1, pendingRaised() - before);
        assertEquals(true, call(q, "isSignalled", NONE));
        for (int i = 0; i < 255; i++) {
            assertEquals(i * 16 + 3, call(q, "next", NONE));
        }
        assertEquals(-1, call(q, "next", NONE));
        for (int round = 0; round < 600; round++) {
            call(q, "push", INT, round);
            assertEquals(round, call(q, "next", NONE));
        }
        assertEquals(true, call(q, "isEmpty", NONE));
    }

    @Test
    void encodersPackTheirFields() throws Throwable {
        Class<?> q = eventCopy("NativeEventQueue");
        Class<?>[] three = {int.class, int.class, int.class};
        assertEquals((-11 << 4) + 4, call(q, "keyReleased", INT, -11));
        assertEquals((65 << 4) + 3, call(q, "keyPressed", INT, 65));
        int word = (Integer) call(q, "pointerPressed", three, 1, 240, 320);
        assertEquals(1, word & 0xf);
        assertEquals(1, (word >> 4) & 3);
        assertEquals(240, word >>> 19);
        assertEquals(320, (word >> 6) & 0x1fff);
        assertEquals(2, (Integer) call(q, "pointerReleased", three, 0, 5, 6) & 0xf);
        assertEquals(0, (Integer) call(q, "pointerDragged", new Class<?>[] {int.class, int.class}, 5, 6) & 0xf);
        int player = (Integer) call(q, "playerEvent", three, 3, 2, 0x12345);
        assertEquals(8, player & 0xf);
        assertEquals(3, player >>> 28);
        assertEquals(2, (player >>> 24) & 0xf);
        assertEquals(0x12345, (player >>> 4) & 0xfffff);
        assertEquals((7 << 4) | 12, call(q, "furtherEvent", new Class<?>[] {int.class, int.class}, 12, 7));
        assertEquals(-1, call(q, "furtherEvent", new Class<?>[] {int.class, int.class}, 9, 7));
    }

    @Test
    void theDispatcherHandlesExitKeyPlayerAndOrientationAndForwardsTheRest() throws Throwable {
        Class<?> d = eventCopy("EventDispatcher");
        List<String> seen = new ArrayList<>();
        InvocationHandler h = (proxy, method, args) -> {
            seen.add(method.getName() + (args == null ? "" : List.of(args).toString()));
            return null;
        };
        Class<?> sys = eventCopy("SystemEventSink");
        Class<?> play = eventCopy("PlayerEventSink");
        Object sink = Proxy.newProxyInstance(sys.getClassLoader(), new Class<?>[] {sys, play}, h);
        call(d, "setSystemEventSink", new Class<?>[] {sys}, sink);
        call(d, "setPlayerEventSink", new Class<?>[] {play}, sink);
        Object dispatcher = call(d, "getDispatcher", new Class<?>[] {Object.class}, "toolkit");
        Object forward = eventCopy("NativeEventQueue").getConstructor().newInstance();
        call(dispatcher, "setForwardQueue", new Class<?>[] {eventCopy("NativeEventQueue")}, forward);
        int[] words = {(-11 << 4) + 4, (-11 << 4) + 3, (3 << 28) | (2 << 24) | (5 << 4) | 8, 0x2069, 0x1069 + 0x100,
            (65 << 4) + 3};
        for (int w : words) {
            call(dispatcher, "handle", INT, w);
        }
        assertEquals(List.of("onExitKey", "dispatchPlayerEvent[3, 2, 5]", "setScreenRotation[2]"), seen);
        assertEquals((-11 << 4) + 3, call(forward, "next", NONE));
        assertEquals(0x1069 + 0x100, call(forward, "next", NONE));
        assertEquals((65 << 4) + 3, call(forward, "next", NONE));
        assertEquals(-1, call(forward, "next", NONE));
        call(dispatcher, "setForwardQueue", new Class<?>[] {eventCopy("NativeEventQueue")}, (Object) null);
        call(dispatcher, "handle", INT, (66 << 4) + 3);
        assertEquals(-1, call(forward, "next", NONE));
        assertTrue(seen.size() == 3);
    }
}
