/*
 * Localized texts by number from a text file the test lays down: the placeholder forms of
 * formatText (%1 to %9, a missing argument, %%, a trailing %, % before another character),
 * texts returned unchanged without arguments, the "I18N:" form of a missing text, the
 * shortcuts of each group, a result longer than the 512-character buffer, and the commands
 * labelled by number.
 */
package com.zelk.vmtests;

import com.zelk.system.LocalizedStrings;

public final class LocalizedTest implements VmTest {
    /**
     * Writes the text file of the localized resource library; 0 on success. Null puts the
     * product's wording back.
     */
    private static native int writeTexts(String lines);

    /** Puts o in place of the one LocalizedStrings instance; returns the one it replaced. */
    private static native Object swapInstance(Object o);

    public void run(Check c) {
        try {
            texts(c);
        } finally {
            // The groups after this one read the product's wording, whatever order they run in.
            writeTexts(null);
        }
    }

    /** The cases over the test's own text file. */
    private void texts(Check c) {
        c.equal(0, writeTexts("4001\tInstall %1 from %2?\n4002\tDone: 100%%\n4003\tRate 50%\n"
            + "4004\tkeep %0 zero\n4005\t%3 and %1\n4006\t%9!\n4011\tnull: %1\n4012\tlong %1.\n"
            + "2005\tSelect\n6001\tFolders\n7001\tName\n3001\tGroup three\n"), "the text file");
        LocalizedStrings ls = LocalizedStrings.getInstance();
        c.that(ls != null, "the instance exists after start");
        String[] none = new String[0];
        String[] two = {"Foo", "the web"};
        String[] three = {"a", "b", "c"};
        Object[][] cases = {
            {LocalizedStrings.amsText(1, two), "Install Foo from the web?"},
            {LocalizedStrings.amsText(1, "Foo"), "Install Foo from ????"},
            {LocalizedStrings.amsText(2), "Done: 100%%"},
            {ls.formatText(4, 2, none), "Done: 100%"},
            {ls.formatText(4, 3, none), "Rate 50%"},
            {ls.formatText(4, 4, two), "keep % zero"},
            {ls.formatText(4, 5, three), "c and a"},
            {ls.formatText(4, 6, three), "???!"},
            {ls.formatText(4, 1, null), "Install %1 from %2?"},
            {LocalizedStrings.amsText(11, (String) null), "null: null"},
            {LocalizedStrings.amsText(17), "I18N:4-17"},
            {LocalizedStrings.amsText(17, two), "I18N:4-17"},
            {ls.formatText(3, 1, null), "Group three"},
            {ls.formatText(5, 1, null), "I18N:5-1"},
            {LocalizedStrings.uiText(5), "Select"},
            {LocalizedStrings.selectorText(1), "Folders"},
            {LocalizedStrings.pimText(1), "Name"},
            {LocalizedStrings.uiText(6), "I18N:2-6"},
        };
        for (int i = 0; i < cases.length; i++) {
            c.equal(cases[i][1], cases[i][0], "text case " + i);
        }
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < 600; i++) {
            b.append((char) ('a' + i % 26));
        }
        String longText = LocalizedStrings.amsText(12, b.toString());
        c.equal("long " + b.toString() + ".", longText, "a text longer than the buffer comes back whole");
        javax.microedition.lcdui.Command same = LocalizedStrings.newCommand(2, 2, 4, 7);
        c.equal("Done: 100%%", same.getLabel(), "a command's short label");
        c.that(same.getLongLabel() == same.getLabel(), "equal numbers give one String for both labels");
        c.equal(4, same.getCommandType(), "the command's type");
        c.equal(7, same.getPriority(), "the command's priority");
        javax.microedition.lcdui.Command pair = LocalizedStrings.newCommand(3, 17, 1, 0);
        c.equal("Rate 50%", pair.getLabel(), "the short label of two texts");
        c.equal("I18N:4-17", pair.getLongLabel(), "the long label of two texts");
        beforeAnyInstance(c, ls);
    }

    /** A class initialised ahead of the concrete texts object still gets texts and Commands. */
    private void beforeAnyInstance(Check c, LocalizedStrings ls) {
        c.that(swapInstance(null) == ls, "the instance field holds the one instance");
        try {
            javax.microedition.lcdui.Command early = LocalizedStrings.newCommand(3, 3, 2, 1);
            c.equal("Rate 50%", early.getLabel(), "a Command labelled before any instance exists");
            c.equal("Select", LocalizedStrings.uiText(5), "a label asked for before any instance exists");
            c.that(LocalizedStrings.getInstance() != null, "the instance then exists");
        } catch (Throwable t) {
            c.that(false, "texts before any instance threw " + t);
        } finally {
            swapInstance(ls);
        }
    }
}
