/*
 * The permission settings of one installed suite: one choice per function group (always,
 * ask, never, as the group's level offers them), grouped by category, with the blanket
 * conflicts between groups checked as the user chooses. OK records the chosen group letters
 * in the suite's selector entry; the suite's levels follow them the next time they are built.
 */
package com.zelk.ams;

import java.io.IOException;

import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.Choice;
import javax.microedition.lcdui.ChoiceGroup;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemStateListener;

public class PermissionSettingsForm extends SuiteSettingsScreen implements ItemStateListener {
    /** Texts of the three options and of the screen. */
    static final int TEXT_NEVER = 158;
    static final int TEXT_ASK = 159;
    static final int TEXT_ALWAYS = 160;
    static final int TEXT_TITLE = 24;
    static final int TEXT_HEADINGS = 148;
    static final int TEXT_WARNING_TITLE = 48;
    static final int TEXT_ERROR_TITLE = 49;
    /** The answers that make the ask option: S s O o. */
    private static final int ASK_BITS = 0x40 | 0x20 | 0x10 | 0x08;

    /** Index 0 the headings switch, index g + 1 the choice of group g (null when shown as text). */
    ChoiceGroup[] choiceGroups = new ChoiceGroup[PermissionTable.GROUP_NAMES.length + 1];
    /** The group letters being edited. */
    char[] letters = new char[PermissionTable.GROUP_NAMES.length];
    /** The levels of the suite's selector entry. */
    DomainPermissions permissions;
    /** Per group the option index last accepted. */
    int[] selectedOption = new int[PermissionTable.GROUP_NAMES.length];
    /** The conflict message being made. */
    StringBuffer conflictNames = new StringBuffer();
    /** This screen edits a selector entry, not a running suite. */
    int mode = -1;
    /** The form shown now. */
    Form form;
    /** The command that opened the screen. */
    Command opener;
    /** Whether anything was changed (the OK command is then on the form). */
    boolean changed;
    /** Whether the category headings are shown. */
    boolean showHeadings;
    /** Per group the letters of its options, in option order. */
    private char[][] optionLetters = new char[PermissionTable.GROUP_NAMES.length][];

    /** The permission settings of owner's suite, opened by opener; shows itself. */
    public PermissionSettingsForm(SuiteSettingsScreen owner, Command opener) {
        super(owner.suite, owner.display, owner.back);
        SelectorNode node = suite.suiteNode;
        permissions = new DomainPermissions(node.domain, node.permissions, node.fgPermissions);
        for (int g = 0; g < letters.length; g++) {
            letters[g] = permissions.getGroupChoice(g);
        }
        this.opener = opener;
        build();
    }

    /** The suite's name as the manager shows it. */
    private String suiteName() {
        SelectorNode n = suite.suiteNode;
        return n.realName != null ? n.realName : n.name;
    }

    /** Builds a new form of the groups by category and shows it. */
    void build() {
        Form f = new Form(AmsTexts.text(TEXT_TITLE));
        ChoiceGroup headings = new ChoiceGroup(null, Choice.MULTIPLE,
            new String[] {AmsTexts.text(TEXT_HEADINGS, new String[] {suiteName()})}, null);
        headings.setSelectedIndex(0, showHeadings);
        choiceGroups[0] = headings;
        f.append(headings);
        for (int category = 0; category < PermissionTable.CATEGORY_TEXT_IDS.length; category++) {
            boolean first = true;
            for (int g = 0; g < letters.length; g++) {
                if (PermissionTable.GROUP_CATEGORY[g] != category) {
                    continue;
                }
                if (first && showHeadings) {
                    f.append(PermissionTable.categoryText(category));
                }
                first = false;
                appendGroup(f, g);
            }
        }
        if (changed) {
            f.addCommand(okCommand);
        }
        addCommands(opener, f);
        f.setCommandListener(this);
        f.setItemStateListener(this);
        form = f;
        display.setCurrent(f);
    }

    /** Appends group g as a choice of its options, or as text when there is nothing to choose. */
    private void appendGroup(Form f, int g) {
        String name = PermissionTable.groupText(g);
        choiceGroups[g + 1] = null;
        char letter = letters[g];
        if (letter == 'X' || letter == 'M') {
            f.append(name + " - " + AmsTexts.text(letter == 'X' ? TEXT_NEVER : TEXT_ALWAYS) + "\n");
            return;
        }
        int level = permissions.getGroupLevel(g);
        char[] options = new char[3];
        int n = 0;
        boolean ask = false;
        if ((level & PermissionTable.MODE_BITS[PermissionTable.MODE_BLANKET]) != 0) {
            options[n++] = 'A';
        }
        if ((level & ASK_BITS) != 0) {
            options[n++] = 'D';
            ask = true;
        }
        if ((level & PermissionTable.MODE_BITS[PermissionTable.MODE_NEVER]) != 0) {
            options[n++] = 'N';
        }
        if (n < 2 && !ask) {
            String only = n == 0 ? "" : optionText(options[0]);
            f.append(name + " - " + only + "\n");
            return;
        }
        char[] kept = new char[n];
        System.arraycopy(options, 0, kept, 0, n);
        optionLetters[g] = kept;
        String[] texts = new String[n];
        for (int i = 0; i < n; i++) {
            texts[i] = optionText(kept[i]);
        }
        ChoiceGroup cg = new ChoiceGroup(name, Choice.POPUP, texts, null);
        int chosen = optionOf(kept, letter == 'A' || letter == 'N' ? letter : 'D');
        cg.setSelectedIndex(chosen, true);
        selectedOption[g] = chosen;
        choiceGroups[g + 1] = cg;
        f.append(cg);
    }

    /** The text of an option letter: A always, N never, D ask. */
    private static String optionText(char letter) {
        return AmsTexts.text(letter == 'A' ? TEXT_ALWAYS : letter == 'N' ? TEXT_NEVER : TEXT_ASK);
    }

    /** The index of letter among options; the first option when it is not offered. */
    private static int optionOf(char[] options, char letter) {
        for (int i = 0; i < options.length; i++) {
            if (options[i] == letter) {
                return i;
            }
        }
        return 0;
    }

    /** The form shown now (a rebuild makes a new one). */
    public Form getForm() {
        return form;
    }

    /** The headings switch rebuilds the form; a group's choice is checked for conflicts. */
    public void itemStateChanged(Item item) {
        if (item == choiceGroups[0]) {
            showHeadings = choiceGroups[0].isSelected(0);
            build();
            return;
        }
        for (int g = 0; g < letters.length; g++) {
            if (item == choiceGroups[g + 1]) {
                groupChanged(g, choiceGroups[g + 1]);
                return;
            }
        }
    }

    /** The user chose an option of group g: accepted, accepted with a warning, or refused. */
    private void groupChanged(int g, ChoiceGroup cg) {
        int index = cg.getSelectedIndex();
        if (index < 0 || index >= optionLetters[g].length) {
            return;
        }
        if (!changed) {
            changed = true;
            form.addCommand(okCommand);
        }
        char letter = optionLetters[g][index];
        conflictNames.setLength(0);
        long r = PermissionTable.exclusiveConflicts(g, letter, letters, conflictNames);
        if ((r & PermissionTable.CONFLICT_BIT_A) != 0) {
            cg.setSelectedIndex(selectedOption[g], true);
            showAlert(TEXT_ERROR_TITLE, AlertType.ERROR);
            return;
        }
        selectedOption[g] = index;
        letters[g] = letter;
        if ((r & PermissionTable.CONFLICT_BIT_B) != 0) {
            showAlert(TEXT_WARNING_TITLE, AlertType.WARNING);
        }
    }

    /** Shows the conflict message until it is dismissed, then the form again. */
    private void showAlert(int title, AlertType type) {
        Alert a = new Alert(AmsTexts.text(title), conflictNames.toString(), null, type);
        a.setTimeout(Alert.FOREVER);
        display.setCurrent(a, form);
    }

    /** A settings command opens its screen anew; any other saves (OK only) and goes back. */
    public void commandAction(Command c, Displayable d) {
        if (openFor(c)) {
            return;
        }
        if (c == okCommand && !save(c)) {
            return;
        }
        goBack();
    }

    /**
     * For OK: records every group letter that changed and saves the suite's selector entry.
     * A save that fails leaves the entry as it was and shows the error; false then.
     */
    boolean save(Command c) {
        if (c != okCommand) {
            return true;
        }
        boolean any = false;
        for (int g = 0; g < letters.length; g++) {
            if (letters[g] != permissions.getGroupChoice(g)) {
                permissions.setGroupChoice(g, letters[g]);
                any = true;
            }
        }
        if (!any) {
            return true;
        }
        SelectorNode node = suite.suiteNode;
        String oldPermissions = node.permissions;
        String oldGroups = node.fgPermissions;
        try {
            suite.savePermissionChoices(permissions.permissionLetters(), permissions.groupLetters());
            return true;
        } catch (IOException e) {
            synchronized (SelectorStream.lock) {
                node.permissions = oldPermissions;
                node.fgPermissions = oldGroups;
            }
            permissions = new DomainPermissions(node.domain, oldPermissions, oldGroups);
            conflictNames.setLength(0);
            conflictNames.append(String.valueOf(e.getMessage()));
            showAlert(TEXT_ERROR_TITLE, AlertType.ERROR);
            return false;
        }
    }
}
