/*
 * The test runner: a system MIDlet that installs whatever suite a test server hands out at one
 * descriptor URL, has the next run of the Java side run it once as a transient suite (removed
 * after its run), and comes back as the manager of the run after that for the next suite, until
 * the server has no more. A small front end chooses the server URL and the forced domain from
 * lists kept in a file of the storage directory.
 */
package com.zelk.ams;

import com.zelk.net.PlatformHooks;
import com.zelk.system.ObjectList;
import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.Choice;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.LcduiAccess;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.StringItem;
import javax.microedition.lcdui.TextField;
import javax.microedition.midlet.MIDlet;

public final class TCKRunner extends MIDlet implements CommandListener, Runnable {
    /** The test server on the device itself, used when no URL is configured. */
    public static final String DEFAULT_URL = "http://127.0.0.1:8000/test/getNextApp.jad";
    /** The list file's name when the property does not name another. */
    public static final String LIST_FILE = "tckrunner.txt";
    /** The most of the list file that is read. */
    static final int MAX_LIST_FILE = 64 * 1024;
    /** Installs in a row that find no suite before the test run ends. */
    static final int FAILURES_TO_END = 3;
    /** The pause between tries and before a removal, in milliseconds. */
    static final long PAUSE = 2000;

    String url;
    String domain;
    final ObjectList domains;
    final ObjectList urls;
    final Command startCommand;
    final Command setUrlCommand;
    final Command okCommand;
    final Command setDomainCommand;
    final Command cancelCommand;
    final Command newCommand;
    final Command clearCommand;
    final Command removeCommand;
    List domainList;
    List urlList;
    Form addDomainForm;
    Form addUrlForm;
    /** Whether an install loop runs: a second Start would work on the same command state. */
    private boolean looping;

    /** Makes the runner as a further MIDlet of a running manager's run. */
    public static TCKRunner create() {
        AmsCommandLine st = Main.commandState;
        st.allowSpawn = true;
        MIDletMap saved = MIDletMap.currentMidletMap();
        MIDletMap.setCurrentMidletMap(new MIDletMap(true));
        try {
            LcduiAccess.initDisplay("com.zelk.ams.TCKRunner", null);
            return new TCKRunner();
        } finally {
            MIDletMap.setCurrentMidletMap(saved);
            st.allowSpawn = false;
        }
    }

    /** Registers the runner and takes its URL and domain from the properties and the command state. */
    public TCKRunner() {
        domains = new ObjectList(10, 0);
        urls = new ObjectList(10, 0);
        startCommand = new Command("Start", Command.SCREEN, 1);
        setUrlCommand = new Command("Set url", Command.SCREEN, 3);
        okCommand = new Command("OK", Command.OK, 1);
        setDomainCommand = new Command("Set domain", Command.SCREEN, 2);
        cancelCommand = new Command("Cancel", Command.CANCEL, 10);
        newCommand = new Command("New", Command.SCREEN, 5);
        clearCommand = new Command("Clear", Command.SCREEN, 4);
        removeCommand = new Command("Remove TCK Runner From Menu", Command.SCREEN, 100);
        AmsCommandLine st = Main.commandState;
        String[] chosen = configure(System.getProperty("TCKRunnerMIDP.URL"),
                System.getProperty("TCKRunnerMIDP.promptForDomain"), st == null ? null : st.domain,
                st == null ? null : st.tckUrl, urls, domains);
        url = chosen[0];
        domain = chosen[1];
    }

    /**
     * Fills urls and domains from the URL property (pieces "url" or "url@domain") and the
     * domain property; the URL and domain to start with, given the command state's domain and
     * the URL a chained run keeps.
     */
    public static String[] configure(String urlProperty, String domainProperty, String stateDomain,
            String chainedUrl, ObjectList urls, ObjectList domains) {
        String u = urlProperty;
        String d = stateDomain;
        if (domainProperty != null) {
            domains.removeAllElements();
            String[] names = pieces(domainProperty);
            for (int i = 0; i < names.length; i++) {
                domains.addElement(names[i]);
            }
        }
        if (chainedUrl != null) {
            return new String[] {chainedUrl, d};
        }
        String[] parts = u == null ? new String[0] : pieces(u);
        if (parts.length == 0) {
            // nothing usable configured: the server on the device itself
            u = DEFAULT_URL;
            urls.addElement(u);
            if (d == null && !domains.isEmpty()) {
                d = (String) domains.elementAt(0);
            }
            return new String[] {u, d};
        }
        for (int i = parts.length - 1; i >= 0; i--) {
            String p = parts[i];
            int at = p.indexOf('@', 1);
            if (at > 0) {
                domains.addElement(p.substring(at + 1));
                urls.addElement(p.substring(0, at));
            } else {
                urls.addElement(p);
            }
        }
        if (d == null && !domains.isEmpty()) {
            d = (String) domains.elementAt(domains.size() - 1);
        }
        if (!urls.isEmpty()) {
            u = (String) urls.elementAt(urls.size() - 1);
        }
        return new String[] {u, d};
    }

    /** The trimmed, non-empty comma-separated pieces of text. */
    static String[] pieces(String text) {
        ObjectList out = new ObjectList(10, 0);
        int at = 0;
        while (at <= text.length()) {
            int comma = text.indexOf(',', at);
            int end = comma < 0 ? text.length() : comma;
            String p = text.substring(at, end).trim();
            if (p.length() > 0) {
                out.addElement(p);
            }
            at = end + 1;
        }
        String[] a = new String[out.size()];
        out.copyInto(a);
        return a;
    }

    /** The list file's name in the storage directory. */
    static String listFileName() {
        String name = System.getProperty("TCKRunnerMIDP.filename");
        return name == null || name.length() == 0 ? LIST_FILE : name;
    }

    /** Adds the URLs and domains of a list file's text to the lists (domains without repeats). */
    public static void parseList(String text, ObjectList urls, ObjectList domains) {
        int at = 0;
        while (at < text.length()) {
            int nl = text.indexOf('\n', at);
            int end = nl < 0 ? text.length() : nl;
            String line = text.substring(at, end).trim();
            at = end + 1;
            if (line.length() == 0 || line.startsWith("#")) {
                continue;
            }
            if (line.startsWith("domains:")) {
                String[] names = pieces(line.substring(8));
                for (int i = names.length - 1; i >= 0; i--) {
                    if (!domains.contains(names[i])) {
                        domains.addElement(names[i]);
                    }
                }
                continue;
            }
            urls.addElement(line);
        }
    }

    /** The list file's text for the lists. */
    public static String listText(ObjectList urls, ObjectList domains) {
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < urls.size(); i++) {
            b.append((String) urls.elementAt(i)).append('\n');
        }
        if (!domains.isEmpty()) {
            b.append("domains:");
            for (int i = 0; i < domains.size(); i++) {
                b.append((String) domains.elementAt(i)).append(',');
            }
        }
        return b.toString();
    }

    /** Writes the list file; a failure leaves the old one (the lists live on for this run). */
    void save() {
        final byte[] bytes = listText(urls, domains).getBytes();
        try {
            SuiteFiles.makeBaseDirectory();
            SuiteFiles.writeAtomically(SuiteFiles.suiteStoragePath(listFileName()), new SuiteFiles.Writer() {
                public void writeTo(DataOutputStream out) throws IOException {
                    out.write(bytes);
                }
            });
        } catch (IOException e) {
            // the choice holds for this run
        }
    }

    /** Reads the list file into the lists when there is one; a bad read is ignored. */
    void load() {
        String path = SuiteFiles.suiteStoragePath(listFileName());
        if (!SuiteFiles.exists(path)) {
            return;
        }
        InputStream in = null;
        try {
            in = SuiteFiles.openStorageInput(listFileName());
            ByteArrayOutputStream text = new ByteArrayOutputStream();
            byte[] buf = new byte[512];
            int n;
            while ((n = in.read(buf)) > 0 && text.size() < MAX_LIST_FILE) {
                text.write(buf, 0, Math.min(n, MAX_LIST_FILE - text.size()));
            }
            parseList(new String(text.toByteArray()), urls, domains);
        } catch (IOException e) {
            // the lists stay as the properties made them
        } finally {
            SuiteFiles.closeQuietly(in);
        }
    }

    protected void startApp() {
        AmsCommandLine st = Main.commandState;
        boolean prompt = System.getProperty("TCKRunnerMIDP.prompt") != null
                || System.getProperty("TCKRunnerMIDP.promptForDomain") != null;
        if ((st == null || st.tckUrl == null) && prompt) {
            load();
            showMain();
            return;
        }
        startLoop();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    /** The main form: URL, domain and the commands. */
    void showMain() {
        Form f = new Form("TCK Runner");
        f.append(new StringItem("Url:", url));
        f.append(new StringItem("Domain:", domain == null ? "" : domain));
        f.addCommand(setUrlCommand);
        f.addCommand(setDomainCommand);
        f.addCommand(startCommand);
        f.addCommand(removeCommand);
        f.setCommandListener(this);
        Display.getDisplay(this).setCurrent(f);
    }

    /** An implicit list of items under title with OK, Cancel and New. */
    List showList(String title, ObjectList items) {
        List l = new List(title, Choice.IMPLICIT);
        for (int i = 0; i < items.size(); i++) {
            l.append((String) items.elementAt(i), null);
        }
        l.addCommand(okCommand);
        l.addCommand(cancelCommand);
        l.addCommand(newCommand);
        l.setCommandListener(this);
        Display.getDisplay(this).setCurrent(l);
        return l;
    }

    /** A form of one text field holding text, with OK and Clear. */
    Form showEntry(String title, String text) {
        Form f = new Form(title);
        f.append(new TextField("", text, 256, TextField.ANY));
        f.addCommand(okCommand);
        f.addCommand(clearCommand);
        f.setCommandListener(this);
        Display.getDisplay(this).setCurrent(f);
        return f;
    }

    public void commandAction(Command c, Displayable d) {
        if (c == cancelCommand) {
            domainList = null;
            urlList = null;
            addDomainForm = null;
            addUrlForm = null;
            showMain();
        } else if (c == removeCommand) {
            disable();
        } else if (c == startCommand) {
            startLoop();
        } else if (c == clearCommand && d instanceof Form) {
            ((TextField) ((Form) d).get(0)).setString("");
        } else if (c == setUrlCommand) {
            urlList = showList("Choose url:", urls);
        } else if (c == setDomainCommand) {
            domainList = showList("Choose domain:", domains);
        } else if (c == newCommand) {
            if (d == domainList) {
                addDomainForm = showEntry("Add domain:", "");
            } else if (d == urlList) {
                addUrlForm = showEntry("Add url:", "http://:8000/test/getNextApp.jad");
            }
        } else if (c == okCommand || c == List.SELECT_COMMAND) {
            chosen(d);
        }
    }

    /** OK on a list or an entry form. */
    private void chosen(Displayable d) {
        if (d == urlList && urlList.getSelectedIndex() >= 0) {
            url = urlList.getString(urlList.getSelectedIndex());
            urlList = null;
        } else if (d == domainList && domainList.getSelectedIndex() >= 0) {
            domain = domainList.getString(domainList.getSelectedIndex());
            domainList = null;
        } else if (d == addUrlForm) {
            url = ((TextField) addUrlForm.get(0)).getString();
            if (!urls.contains(url)) {
                urls.addElement(url);
                save();
            }
            addUrlForm = null;
        } else if (d == addDomainForm) {
            domain = ((TextField) addDomainForm.get(0)).getString();
            if (!domains.contains(domain)) {
                domains.addElement(domain);
                save();
            }
            addDomainForm = null;
        } else {
            return;
        }
        showMain();
    }

    /** Stops offering the runner in the manager. */
    private void disable() {
        synchronized (SelectorStream.lock) {
            SelectorStream.tckRunnerEnabled = false;
            try {
                SelectorStream.save(SelectorStream.root);
            } catch (IOException e) {
                // cleared for this run
            }
        }
        Alert a = new Alert("Disabled", "TCK Runner disabled", null, AlertType.INFO);
        Display.getDisplay(this).setCurrent(a);
    }

    /** Starts the install loop on a thread of its own unless one runs already. */
    private void startLoop() {
        synchronized (this) {
            if (looping) {
                return;
            }
            looping = true;
        }
        new Thread(this).start();
    }

    /** The install loop. */
    public void run() {
        try {
            loop();
        } finally {
            synchronized (this) {
                looping = false;
            }
        }
    }

    /** Installs the server's next suite and hands it to the next run, or ends the test run. */
    private void loop() {
        AmsCommandLine st = Main.commandState;
        st.tckUrl = url;
        st.domain = domain;
        SecurityDomain.setCommandDomain(domain);
        Form f = new Form("TCK Runner");
        f.append(new StringItem("Url:", url));
        f.append(new StringItem("Domain:", domain));
        Display.getDisplay(this).setCurrent(f);
        boolean loopMode = System.getProperty("TCKRunnerMIDP.loop") != null;
        Installer installer = Installer.getInstaller();
        while (true) {
            int failures = 0;
            boolean installed = false;
            InstallRequest request = null;
            while (!installed && failures < FAILURES_TO_END) {
                request = new InstallRequest(url, true, InstallRequest.ORIGIN_TEST_RUNNER);
                try {
                    SuiteFiles.makeBaseDirectory();
                    installed = installer.runInstall(request);
                } catch (InvalidJadException e) {
                    installer.cleanUp(request);
                    int r = e.reason;
                    if (r == 1 || r == 2 || r == 40) {
                        failures++;
                    }
                    trace("install failed: reason " + r);
                } catch (Exception e) {
                    installer.cleanUp(request);
                    failures = 0;
                    trace("install failed: " + e);
                } catch (Error e) {
                    installer.cleanUp(request);
                    trace("install failed: " + e);
                    finish(AmsCommandLine.IDLE);
                    return;
                }
                if (!installed) {
                    pause();
                    if (failures == 0) {
                        break;
                    }
                }
            }
            if (!installed) {
                finish(failures >= FAILURES_TO_END ? AmsCommandLine.IDLE : AmsCommandLine.MANAGER);
                return;
            }
            trace("installed " + request.storageName);
            if (!loopMode) {
                Scheduler.tellPlatform(PlatformHooks.LAUNCH, PlatformHooks.LAUNCH_TEST_SUITE,
                        new Object[] {request.storageName, new Integer(1)});
                st.storageName = request.storageName;
                st.midletName = request.attributes == null ? null : request.attributes.get("MIDlet-Name");
                // the suite's first MIDlet runs whatever it is called
                st.midletNumber = 1;
                st.transientSuite = true;
                if (System.getProperty("TCKRunnerMIDP.single") != null) {
                    st.manage = false;
                }
                finish(AmsCommandLine.RUN);
                return;
            }
            pause();
            try {
                Installer.removeSuite(request.storageName);
            } catch (Exception e) {
                finish(AmsCommandLine.IDLE);
                return;
            }
        }
    }

    /** Ends this run with next as the following run's command. */
    private void finish(int next) {
        Main.commandState.nextCommand = next;
        notifyDestroyed();
    }

    /** Waits between tries; an interruption ends the wait early. */
    private static void pause() {
        try {
            Thread.sleep(PAUSE);
        } catch (InterruptedException e) {
            // try again now
        }
    }

    /** A line for the test logs. */
    private static void trace(String text) {
        System.out.println("tck runner: " + text);
    }
}
