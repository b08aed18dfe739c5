/*
 * The install screens: the install form with its progress gauge, the descriptor, the
 * confirmations, the keep-data question, the compile form (these screens are the compile's
 * listener: its gauge follows the compile, its Cancel stops it), warnings the user may accept,
 * the login form, errors, the launch question and the hand-back to the manager. The installer
 * runs on a thread of its own and calls back here; a callback that asks the user blocks that
 * thread until the event thread answers with resume(). The exit key fires the command that
 * stands for "no" or "back" on the current screen, once per showing.
 */
package com.zelk.ams;

import java.io.IOException;
import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Gauge;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.ImageItem;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.Spacer;
import javax.microedition.lcdui.StringItem;
import javax.microedition.lcdui.TextField;

public class AmsScreens extends InstallCallbacks implements Runnable, CommandListener {
    public final Command cancelRunCommand = AmsText.command(222, 4, Command.CANCEL, 1);
    public final Command cancelProgressCommand = AmsText.command(222, 4, Command.CANCEL, 1);
    public final Command continueCommand = AmsText.command(227, 9, Command.OK, 1);
    public final Command loginCommand = AmsText.command(225, 7, Command.SCREEN, 1);
    boolean installed;
    public final Command doneNoCommand = AmsText.command(232, 14, Command.CANCEL, 1);
    public final Command doneYesCommand = AmsText.command(231, 13, Command.OK, 1);
    public final Command launchNoCommand = AmsText.command(232, 14, Command.CANCEL, 1);
    public final Command launchYesCommand = AmsText.command(231, 13, Command.OK, 1);
    public final Command listLaunchCommand = AmsText.command(234, 17, Command.SCREEN, 1);
    public final Command listBackCommand = AmsText.command(233, 15, Command.CANCEL, 1);
    public final Command descriptorOkCommand = AmsText.command(236, 19, Command.OK, 1);
    public final Command descriptorCancelCommand = AmsText.command(222, 4, Command.CANCEL, 1);
    public final Command unsignedNoCommand = AmsText.command(232, 14, Command.CANCEL, 1);
    public final Command unsignedYesCommand = AmsText.command(231, 13, Command.OK, 1);
    public final Command signedOkCommand = AmsText.command(227, 9, Command.OK, 1);
    public final Command keepDataYesCommand = AmsText.command(231, 13, Command.OK, 1);
    public final Command keepDataNoCommand = AmsText.command(232, 14, Command.CANCEL, 1);
    final Manager manager;
    final Display display;
    final Installer installer;
    String cancelledText;
    Form loginForm;
    Command alertCommand;
    Command screenCommand;
    TextField userField;
    TextField passwordField;
    Gauge gauge;
    Image compileImage;
    Form installForm;
    Form compileForm;
    final InstallRequest request;
    List midletList;
    SelectorNode listSuite;
    boolean waiting;
    /** The user answered the screen shown last; set by resume(), cleared by show() and by the wait that took it. */
    boolean answered;
    boolean keepData;
    /** The screen shown with the alert shown last (it follows the alert), or null. */
    Displayable alertFollowUp;
    /** The screen the alert shown last, shown alone, came over (it returns there), or null. */
    Displayable screenUnderAlert;
    /** The screens of the install in progress, for the manager's exit key. */
    public static AmsScreens current;

    /** The screens of one request on the manager's Display. */
    AmsScreens(Manager manager, Display display, InstallRequest request) {
        this.manager = manager;
        this.display = display;
        this.request = request;
        this.installer = Installer.getInstaller();
    }

    /** Shows the install form and starts the install on a thread of its own. */
    public static AmsScreens startInstall(Manager manager, Display display, String name, InstallRequest request,
            boolean update) {
        manager.installing = true;
        AmsScreens s = new AmsScreens(manager, display, request);
        request.callbacks = s;
        current = s;
        String title = AmsText.get(update ? 108 : 112, new String[] {name});
        s.cancelledText = AmsText.get(update ? 106 : 110, new String[] {name});
        s.gauge = new Gauge(null, false, 100, 0);
        s.installForm = progressForm(title, request.url, s.gauge);
        s.installForm.addCommand(manager.cancelCommand);
        s.installForm.setCommandListener(s);
        s.show(s.installForm, manager.cancelCommand, null, null);
        new Thread(s).start();
        return s;
    }

    /** A form with the title, the download picture, the item (when given) and the URL's last part. */
    static Form progressForm(String title, String url, Item item) {
        Form f = new Form(title);
        Image pic = ImageRegistry.getImage("_dt_8.png");
        if (pic != null) {
            f.append(new ImageItem(null, pic, 0x303, null));
        }
        if (item != null) {
            item.setLayout(Item.LAYOUT_LEFT);
            f.append(item);
        }
        f.append(new Spacer(0, 2));
        if (url != null) {
            f.append(new StringItem(null, url.substring(url.lastIndexOf('/') + 1)));
        }
        return f;
    }

    /**
     * Shows d and/or alert; the exit key then fires screenCmd or alertCmd. The screen an alert
     * gives way to is remembered for dismissAlert.
     */
    void show(Displayable d, Command screenCmd, Alert alert, Command alertCmd) {
        forgetAnswer();
        alertCommand = alertCmd;
        screenCommand = screenCmd;
        rememberFollowUp(d, alert);
        if (alert != null) {
            alert.setCommandListener(this);
        }
        if (d != null && alert != null) {
            display.setCurrent(alert, d);
        } else if (d != null) {
            display.setCurrent(d);
        } else if (alert != null) {
            display.setCurrent(alert);
        }
    }

    /** Remembers where alert (null: none) gives way to: d, else the screen it came over. */
    private synchronized void rememberFollowUp(Displayable d, Alert alert) {
        Displayable under = alert != null && d == null ? display.getCurrent() : null;
        alertFollowUp = alert != null ? d : null;
        screenUnderAlert = under instanceof Alert ? null : under;
    }

    /**
     * Shows the screen a shown alert gives way to (the one shown with it first, else the one it
     * came over) in its place, and forgets both; nothing when no alert is on show or neither is
     * known. The compiler calls it with 0 as each pass starts, so a pass shows its progress.
     */
    public void dismissAlert(int code) {
        Displayable next;
        synchronized (this) {
            if (!(display.getCurrent() instanceof Alert)) {
                return;
            }
            next = alertFollowUp != null ? alertFollowUp : screenUnderAlert;
            alertFollowUp = null;
            screenUnderAlert = null;
        }
        if (next != null) {
            display.setCurrent(next);
        }
    }

    // ---- waiting ----

    /**
     * Blocks until resume(), or returns at once when the screen shown last was answered
     * already (the answer can come between the show and the wait) or a thread already waits.
     */
    synchronized void waitForUser() {
        if (waiting) {
            return;
        }
        waiting = true;
        while (!answered) {
            try {
                wait();
            } catch (InterruptedException e) {
                break;
            }
        }
        waiting = false;
        answered = false;
    }

    /** Drops an answer given to an earlier screen, so that it cannot end the next wait. */
    synchronized void forgetAnswer() {
        answered = false;
    }

    /** waitForUser unless the request is cancelled already. */
    synchronized void waitUnlessCancelled() {
        if (!request.cancelled) {
            waitForUser();
        }
    }

    /** Lets the waiting thread go on. */
    synchronized void resume() {
        answered = true;
        notifyAll();
    }

    /** Cancels the request; the installer's cancelled() then resumes the waiting thread. */
    void cancelInstall() {
        if (installer.cancel()) {
            resume();
        }
    }

    // ---- the pass ----

    /** One pass of the install. */
    public void run() {
        AmsCommandLine st = Manager.state();
        boolean success = false;
        boolean warned = false;
        boolean cancelled = false;
        show(installForm, manager.cancelCommand, null, null);
        try {
            if (installer.runInstall(request)) {
                success = true;
                SelectorNode suite = request.storageName == null ? null
                        : SelectorStream.selectorFindSuite(request.storageName);
                if (suite != null) {
                    manager.rememberLaunch(suite.firstChild != null ? suite.firstChild : suite);
                }
                if (suite != null && (!request.silent || st.command == AmsCommandLine.MANAGER_SILENT_INSTALL)) {
                    if (st.command == AmsCommandLine.MANAGER_SILENT_INSTALL) {
                        runSuite(suite, true);
                    } else {
                        Form f = new Form(request.displayName != null ? request.displayName : suite.name);
                        f.append(AmsText.get(105) + "\n\n");
                        f.addCommand(launchYesCommand);
                        f.addCommand(launchNoCommand);
                        f.setCommandListener(this);
                        listSuite = suite;
                        show(f, launchNoCommand, null, null);
                        waitForUser();
                    }
                }
            } else if (wasCancelled()) {
                cancelled = true;
            } else if (request.pendingWarning != null) {
                warned = true;
                Alert a = new Alert(AmsText.get(48),
                        request.pendingWarning.userMessage(request.displayName, request.url, false), null,
                        AlertType.WARNING);
                a.setTimeout(Alert.FOREVER);
                a.addCommand(cancelRunCommand);
                a.addCommand(continueCommand);
                show(null, null, a, cancelRunCommand);
                return;
            }
        } catch (InvalidJadException e) {
            cancelled = cutShortByCancel();
            if (!cancelled) {
                failed(e);
                return;
            }
        } catch (IOException e) {
            cancelled = cutShortByCancel();
            if (!cancelled) {
                failed(AmsText.get(642, new String[] {e.getMessage() != null ? e.getMessage() : e.toString()}));
                return;
            }
        } catch (RuntimeException e) {
            cancelled = cutShortByCancel();
            if (!cancelled) {
                String text = e.getMessage() != null ? e.getMessage() : AmsText.get(82, new String[] {e.toString()});
                e.printStackTrace();
                failed(text);
                return;
            }
        }
        if (cancelled && st.manage) {
            showCancelled();
            return;
        }
        if (st.command == AmsCommandLine.MANAGER_SILENT_INSTALL || warned) {
            return;
        }
        handBack(success);
    }

    /** The cancelled alert over the main list, until dismissed: the install is over. */
    private void showCancelled() {
        Alert a = new Alert(AmsText.get(417), cancelledText, null, AlertType.WARNING);
        a.setTimeout(Alert.FOREVER);
        show(manager.mainList, null, a, Alert.DISMISS_COMMAND);
        manager.installing = false;
    }

    /** Whether the user cancelled the request. */
    private boolean wasCancelled() {
        return request.cancelled || installer.isCancelled();
    }

    /**
     * Whether a step that failed was cut short by the user's cancel (a download whose
     * connection the cancel closed fails with the cancel's reason): the install then ends as
     * every cancel does, its temporary files deleted here.
     */
    private boolean cutShortByCancel() {
        if (!wasCancelled()) {
            return false;
        }
        installer.cleanUp(request);
        return true;
    }

    /**
     * A step refused the install: the login form when the server asks for one, else the
     * reason's words (a compile that failed for want of storage says so) over the main list.
     */
    private void failed(InvalidJadException e) {
        if (e.reason == InvalidJadException.UNAUTHORIZED) {
            showLoginForm();
            return;
        }
        InvalidJadException shown = e;
        if (e.reason == InvalidJadException.COMPILE_FAILED && SuiteFiles.availableSpace() < 2L * request.jarSize) {
            shown = new InvalidJadException(InvalidJadException.INSUFFICIENT_STORAGE,
                    String.valueOf((2 * request.jarSize + 1023) / 1024));
        }
        failed(shown.userMessage(request.displayName, request.url, true));
    }

    /** A failed pass: clean up, then the error over the main list. */
    private void failed(String message) {
        installer.cleanUp(request);
        Alert a = new Alert(AmsText.get(49), message, null, AlertType.ERROR);
        a.setTimeout(Alert.FOREVER);
        manager.show(a);
    }

    /** The manager shows the folder of the request again. */
    private void handBack(boolean success) {
        if (!success) {
            manager.showMain();
            return;
        }
        manager.showFolder(request.folder != null ? request.folder : manager.currentFolder);
        if (request.storageName != null) {
            manager.restoreSelection();
        }
        manager.showMain();
    }

    /** Launches the single MIDlet of suite, or lists its MIDlets. */
    void runSuite(SelectorNode suite, boolean wait) {
        if (suite.childCount == 1) {
            launchMidlet(suite, 1);
            resume();
            return;
        }
        midletList = new List(AmsText.get(123), List.IMPLICIT);
        for (SelectorNode m = suite.firstChild; m != null; m = m.next) {
            midletList.append(m.name, null);
        }
        midletList.addCommand(listLaunchCommand);
        midletList.addCommand(listBackCommand);
        midletList.setCommandListener(this);
        listSuite = suite;
        show(midletList, listBackCommand, null, null);
        if (wait) {
            waitForUser();
        }
    }

    /** Launches MIDlet n (from 1) of suite: the manager's run ends. */
    void launchMidlet(SelectorNode suite, int n) {
        manager.installing = false;
        SelectorNode m = SelectorStream.childAt(suite, n);
        if (m != null) {
            manager.launch(m);
        }
    }

    /** The login form after the server asked for one. */
    void showLoginForm() {
        if (loginForm == null) {
            loginForm = new Form(null);
            userField = new TextField(AmsText.get(119), "", 40, TextField.ANY);
            passwordField = new TextField(AmsText.get(120), "", 40, TextField.PASSWORD);
            loginForm.append(userField);
            loginForm.append(passwordField);
            loginForm.addCommand(cancelRunCommand);
            loginForm.addCommand(loginCommand);
            loginForm.setCommandListener(this);
        }
        passwordField.setString("");
        show(loginForm, cancelRunCommand, null, null);
    }

    /** Sends the login: both fields must be filled. */
    void submitLogin() {
        String user = userField.getString();
        String password = passwordField.getString();
        if (user == null || user.length() == 0 || password == null || password.length() == 0) {
            Alert a = new Alert(AmsText.get(49), AmsText.get(user == null || user.length() == 0 ? 121 : 122), null,
                    AlertType.ERROR);
            a.setTimeout(Alert.FOREVER);
            display.setCurrent(a, loginForm);
            return;
        }
        request.userName = user;
        request.password = password;
        new Thread(this).start();
    }

    /** The compile form with the text (shown when showText), cancellable or not. */
    void showCompileForm(String text, boolean showText, boolean cancellable) {
        if (compileForm == null) {
            compileForm = new Form(AmsText.get(217));
            compileForm.setCommandListener(this);
            compileImage = ImageRegistry.getImage("_compiling.png");
        } else {
            compileForm.deleteAll();
        }
        gauge = new Gauge("", false, 100, 0);
        if (showText) {
            compileForm.append(text);
            compileForm.append(gauge);
            if (compileImage != null) {
                compileForm.insert(0, new ImageItem(null, compileImage, 0x303, null));
            }
        }
        compileForm.insert(0, new Spacer(0, 5));
        if (cancellable) {
            compileForm.addCommand(cancelProgressCommand);
            show(compileForm, cancelProgressCommand, null, null);
        } else {
            compileForm.removeCommand(cancelProgressCommand);
            show(compileForm, null, null, null);
        }
    }

    // ---- the installer's callbacks ----

    public void commitStarted() {
        showCompileForm(null, false, false);
    }

    public void showDescriptor(DescriptorAttributes attributes) {
        Form f = manager.buildSuiteInfo(null, attributes);
        f.addCommand(descriptorOkCommand);
        f.addCommand(descriptorCancelCommand);
        f.setCommandListener(this);
        show(f, descriptorCancelCommand, null, null);
        waitUnlessCancelled();
    }

    public void confirmInstall(InstallRequest r) {
        Alert a;
        if (PermissionTable.classifyDomain(r.domain) == PermissionTable.DOMAIN_TEST) {
            a = new Alert(AmsText.get(279), AmsText.get(278, new String[] {r.displayName}), null, AlertType.WARNING);
            a.addCommand(unsignedNoCommand);
            a.addCommand(unsignedYesCommand);
            a.setTimeout(Alert.FOREVER);
            show(null, null, a, unsignedNoCommand);
        } else {
            a = new Alert(AmsText.get(317), AmsText.get(316, new String[] {r.displayName, r.signingInfo}), null, null);
            a.addCommand(signedOkCommand);
            a.setTimeout(Alert.FOREVER);
            show(null, null, a, null);
        }
        waitUnlessCancelled();
    }

    public boolean keepSuiteData() {
        Alert a = new Alert(AmsText.get(268), AmsText.get(589), null, AlertType.CONFIRMATION);
        a.addCommand(keepDataYesCommand);
        a.addCommand(keepDataNoCommand);
        a.setTimeout(Alert.FOREVER);
        show(null, null, a, keepDataNoCommand);
        waitForUser();
        return keepData;
    }

    public SelectorNode chooseFolder() {
        return manager.chooseFolder(null);
    }

    public void cancelled() {
        resume();
    }

    public void exitKeyPressed() {
        Displayable d = display.getCurrent();
        if (d instanceof Alert) {
            Command c = alertCommand;
            alertCommand = null;
            if (c != null) {
                commandAction(c, d);
            }
        } else if (d != null) {
            Command c = screenCommand;
            screenCommand = null;
            if (c != null) {
                commandAction(c, d);
            }
        }
    }

    /**
     * The gauge of the screen on show takes percent (-1: an indefinite display); false once the
     * user has cancelled, which stops a download, or a compile before its next class.
     */
    public boolean setProgress(int percent) {
        Gauge g = gauge;
        if (g != null) {
            if (percent == -1) {
                g.setMaxValue(Gauge.INDEFINITE);
                g.setValue(Gauge.CONTINUOUS_RUNNING);
            } else {
                if (g.getMaxValue() == Gauge.INDEFINITE) {
                    g.setMaxValue(100);
                }
                g.setValue(Math.max(0, Math.min(100, percent)));
            }
        }
        return !request.cancelled;
    }

    public boolean setProgressText(int textId, boolean show) {
        showCompileForm(AmsText.get(textId), show, !request.cancelled);
        return !request.cancelled;
    }

    // ---- commands ----

    public void commandAction(Command c, Displayable d) {
        if (c == loginCommand) {
            submitLogin();
        } else if (c == continueCommand) {
            new Thread(this).start();
        } else if (c == cancelRunCommand) {
            installer.cleanUp(request);
            manager.showMain();
            resume();
        } else if (c == cancelProgressCommand || c == manager.cancelCommand || c == unsignedNoCommand
                || c == descriptorCancelCommand) {
            cancelInstall();
        } else if (c == descriptorOkCommand) {
            String jar = jarName(request.jarUrl);
            if (jar != null) {
                int last = installForm.size() - 1;
                StringItem item = new StringItem(null, jar);
                item.setLayout(Item.LAYOUT_LEFT);
                if (last >= 0 && installForm.get(last) instanceof StringItem) {
                    installForm.set(last, item);
                } else {
                    installForm.append(item);
                }
            }
            gauge.setValue(0);
            show(installForm, manager.cancelCommand, null, null);
            resume();
        } else if (c == Alert.DISMISS_COMMAND) {
            manager.showMain();
        } else if (c == doneYesCommand) {
            Manager.state().status = 0;
            manager.exitAll();
        } else if (c == doneNoCommand) {
            if (!installed) {
                manager.showMain();
            }
            resume();
        } else if (c == launchYesCommand) {
            runSuite(listSuite, false);
        } else if (c == listBackCommand || c == launchNoCommand) {
            resume();
        } else if (c == listLaunchCommand || (c == List.SELECT_COMMAND && d == midletList)) {
            launchMidlet(listSuite, midletList.getSelectedIndex() + 1);
            resume();
        } else if (c == unsignedYesCommand || c == signedOkCommand) {
            show(installForm, manager.cancelCommand, null, null);
            resume();
        } else if (c == keepDataYesCommand) {
            keepData = true;
            resume();
        } else if (c == keepDataNoCommand) {
            keepData = false;
            resume();
        }
    }

    /** The JAR's file name shown on the install form, or null. */
    static String jarName(String jarUrl) {
        if (jarUrl == null) {
            return null;
        }
        int slash = jarUrl.lastIndexOf('/');
        if (slash < 0) {
            return jarUrl;
        }
        String s = jarUrl.substring(slash + 1);
        int q = s.indexOf('?');
        if (q >= 0) {
            s = s.substring(0, q);
        }
        return s.startsWith("=") ? s.substring(1) : s;
    }
}
