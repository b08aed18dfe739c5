/*
 * The application manager's command state: the parsed command line together with what one
 * run of the Java side hands to the next. The state is saved with nextCommand in the place of
 * the command, so reading it back makes that the command of the next run.
 */
package com.zelk.ams;

import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

public final class AmsCommandLine {
    public static final int IDLE = 1;
    public static final int LIST = 2;
    public static final int STORAGE_NAMES = 3;
    public static final int RENAME = 4;
    public static final int INSTALL = 5;
    public static final int REMOVE = 6;
    public static final int SELECT = 7;
    public static final int INSTALL_RUN = 8;
    public static final int MANAGER_INSTALL = 9;
    public static final int MANAGER_LOCAL_INSTALL = 10;
    public static final int MANAGER_PREINSTALL = 11;
    public static final int MANAGER = 12;
    public static final int RUN = 13;
    public static final int MANAGER_INSTEAD = 15;
    public static final int MANAGER_SILENT_INSTALL = 19;

    /** Statuses a step leaves besides 0 (done) and -1 (failed): no such suite for a run. */
    public static final int STATUS_NO_SUITE = -3;
    /** The installer's JAD server, or its JAD, was not found (its reasons 1 and 2). */
    public static final int STATUS_JAD_SERVER_NOT_FOUND = -4;
    public static final int STATUS_JAD_NOT_FOUND = -5;
    /** The suite's code cannot be loaded for a run. */
    public static final int STATUS_CODE_NOT_LOADED = -11;

    public int status;
    public int command;
    public int nextCommand;
    public boolean force;
    public String url;
    public String userName;
    public String password;
    public String originalJadUrl;
    public boolean hidden;
    public String storageName;
    public boolean transientSuite;
    public boolean reservedFlag1;
    public String descriptor;
    public String midletName;
    public int midletNumber;
    public String midletClassName;
    public boolean select;
    public boolean viewPreinstalled;
    public boolean startScreenParity;
    public boolean manage;
    public String jarPath;
    public String preinstallDir;
    public boolean dontDelete;
    public SelectorNode viewFolder;
    public int managerSelection;
    public String domain;
    public String tckUrl;
    public boolean grantAutoInvocation;
    public boolean nextGrantAutoInvocation;
    public String reservedText;
    public boolean allowSpawn;
    public int reservedNumber;
    public String renameTarget;
    public boolean measureMemory;
    public String managerMessage;
    public boolean memExec;
    /** The suite as "-run" gave it (a number or a storage name), for messages; not saved. */
    public String runArgument;

    /** The commands a user gives, shown for "-help". */
    public static final String USAGE = "Usage: zelk [-install <file:///path | http://url> [-force]] [-list]"
            + " [-run <storage number> [-midletNum <n from 1>]] [-remove <list position> | all]"
            + " [-rename <list position>[.<n>] <name>] [-preinstall <folder>] [-idle] [-help]"
            + " [-D<name>=<value>] [-heapsize <size>]; no option: the application manager";

    /** The commands that an option of their own gives, beside that option (for messages). */
    private static final int[] OPTION_COMMANDS = {LIST, STORAGE_NAMES, RENAME, INSTALL, REMOVE, INSTALL_RUN, RUN};
    private static final String[] COMMAND_OPTIONS = {"-list", "-storageNames", "-rename", "-install", "-remove", "-installrun", "-run"};

    /** Options without an argument that are known beyond the table above (the VM's own). */
    private static final String[] WITHOUT_ARGUMENT = {
        "-select", "-dontdelete", "-force", "-viewPreinstalled", "-list", "-storageNames", "-manage", "-hidden",
        "-idle", "-memInstall", "-memExec", "-Xexcept", "-help",
    };

    /** Options that take one argument. */
    private static final String[] WITH_ARGUMENT = {
        "-transient", "-installrun", "-original-jad-url", "-jar", "-ginstall", "-ginstallrun", "-linstall",
        "-descriptor", "-install", "-username", "-password", "-preinstall", "-suiteName", "-vendor", "-midletNum",
        "-viewFolder", "-remove", "-domain",
    };

    /**
     * Fills the fields from the command-line arguments. An option the runtime does not know, an
     * argument no option takes, an option whose argument is missing (another option is never
     * taken for it), "-run" without its suite and a "-midletNum" that is not a number from 1
     * end the parse: the refusal is said in one line on the error stream, and the run does
     * nothing with a failure status (never a manager that waits for keys). "-help" prints the
     * usage and the run does nothing.
     */
    public void parse(String[] args) {
        boolean ginstall = false;
        String vendor = null;
        String suiteName = null;
        boolean vendorGiven = false;
        for (int i = 0; i < args.length; i++) {
            String o = args[i];
            if (o == null) {
                continue;
            }
            boolean last = i + 1 >= args.length || isOption(args[i + 1]);
            if (o.equals("-help")) {
                help();
                return;
            }
            if (o.equals("-rename")) {
                if (last || i + 2 >= args.length || isOption(args[i + 2])) {
                    lacking(o);
                    return;
                }
                command = RENAME;
                renameTarget = args[++i];
                midletName = args[++i];
                continue;
            }
            if (o.equals("-run")) {
                command = RUN;
                if (last || args[i + 1].startsWith("-")) {
                    refuse("-run needs the storage number of a suite (-list shows them)");
                    return;
                }
                String a = args[++i];
                storageName = a;
                runArgument = a;
                try {
                    storageName = SelectorStream.storageName(Integer.parseInt(a));
                } catch (NumberFormatException e) {
                    storageName = a;
                }
                continue;
            }
            if (needsArgument(o)) {
                if (last) {
                    lacking(o);
                    return;
                }
                String a = args[++i];
                if (o.equals("-transient")) {
                    command = MANAGER_SILENT_INSTALL;
                    url = a;
                    force = true;
                    transientSuite = true;
                } else if (o.equals("-installrun")) {
                    command = INSTALL_RUN;
                    url = a;
                } else if (o.equals("-original-jad-url")) {
                    originalJadUrl = a;
                } else if (o.equals("-jar")) {
                    jarPath = a;
                } else if (o.equals("-ginstall")) {
                    command = MANAGER_INSTALL;
                    url = a;
                    ginstall = true;
                } else if (o.equals("-ginstallrun")) {
                    command = MANAGER_SILENT_INSTALL;
                    url = a;
                } else if (o.equals("-linstall")) {
                    command = MANAGER_LOCAL_INSTALL;
                    jarPath = a;
                } else if (o.equals("-descriptor")) {
                    descriptor = a;
                } else if (o.equals("-install")) {
                    command = INSTALL;
                    url = a;
                } else if (o.equals("-username")) {
                    userName = a;
                } else if (o.equals("-password")) {
                    password = a;
                } else if (o.equals("-preinstall")) {
                    command = MANAGER_PREINSTALL;
                    preinstallDir = a.startsWith("file:///") ? a.substring(8) : a;
                } else if (o.equals("-suiteName")) {
                    suiteName = a;
                } else if (o.equals("-vendor")) {
                    vendor = a;
                    vendorGiven = true;
                } else if (o.equals("-midletNum")) {
                    midletNumber = positiveNumber(a);
                    if (midletNumber <= 0) {
                        refuse("-midletNum needs the number of a MIDlet, counted from 1; " + a + " is none");
                        return;
                    }
                } else if (o.equals("-viewFolder")) {
                    viewFolder = null;
                    try {
                        viewFolder = SelectorStream.findFolderByNameId(Integer.parseInt(a));
                    } catch (NumberFormatException e) {
                        // a name
                    }
                    if (viewFolder == null) {
                        viewFolder = SelectorStream.findFolder(a);
                    }
                } else if (o.equals("-remove")) {
                    command = REMOVE;
                    storageName = a;
                } else if (o.equals("-domain")) {
                    domain = a;
                }
                continue;
            }
            if (o.equals("-select")) {
                command = SELECT;
                select = true;
                status = 1;
            } else if (o.equals("-dontdelete")) {
                dontDelete = true;
            } else if (o.equals("-force")) {
                force = true;
            } else if (o.equals("-viewPreinstalled")) {
                viewPreinstalled = true;
            } else if (o.equals("-list")) {
                command = LIST;
            } else if (o.equals("-storageNames")) {
                command = STORAGE_NAMES;
            } else if (o.equals("-manage")) {
                manage = true;
            } else if (o.equals("-hidden")) {
                hidden = true;
            } else if (o.equals("-idle")) {
                command = IDLE;
                nextCommand = IDLE;
            } else if (o.equals("-memInstall")) {
                measureMemory = true;
            } else if (o.equals("-memExec")) {
                memExec = true;
            } else if (!isKnown(o)) {
                refuse((o.startsWith("-") ? "unknown option " : "unexpected argument ") + o + "; -help shows the usage");
                return;
            }
        }
        if (preinstallDir != null && ginstall) {
            command = MANAGER_PREINSTALL;
            nextCommand = MANAGER_INSTALL;
        }
        if (vendorGiven) {
            storageName = Scheduler.storageNameOf(vendor, suiteName);
        }
    }

    /**
     * Whether an argument is one of the options the command line knows: it is never taken for
     * the value of the option before it.
     */
    private static boolean isOption(String a) {
        return a != null && (a.equals("-run") || a.equals("-rename") || needsArgument(a) || isKnown(a));
    }

    /** Whether option o takes an argument. */
    private static boolean needsArgument(String o) {
        for (int i = 0; i < WITH_ARGUMENT.length; i++) {
            if (WITH_ARGUMENT[i].equals(o)) {
                return true;
            }
        }
        return false;
    }

    /** Whether o is an option without argument that the runtime knows ("-Xexcept" included). */
    private static boolean isKnown(String o) {
        for (int i = 0; i < WITHOUT_ARGUMENT.length; i++) {
            if (WITHOUT_ARGUMENT[i].equals(o)) {
                return true;
            }
        }
        return false;
    }

    /** The option that gives command, or null for a command no option of its own gives. */
    public static String optionOf(int command) {
        for (int i = 0; i < OPTION_COMMANDS.length; i++) {
            if (OPTION_COMMANDS[i] == command) {
                return COMMAND_OPTIONS[i];
            }
        }
        return null;
    }

    /**
     * Whether the runtime's command line knows option o: "-run" and "-rename", an option with an
     * argument, or one without.
     */
    public static boolean knowsOption(String o) {
        return isOption(o);
    }

    /** The value of a decimal number from 1, or 0 when the text is no such number. */
    private static int positiveNumber(String text) {
        try {
            int n = Integer.parseInt(text);
            return n > 0 ? n : 0;
        } catch (NumberFormatException e) {
            return 0;
        }
    }

    /** "-help": the usage on the output, and a run that does nothing and succeeds. */
    private void help() {
        System.out.println(USAGE);
        AmsCommandLine target = Main.commandState != null ? Main.commandState : this;
        target.command = IDLE;
        target.nextCommand = IDLE;
        if (target != this) {
            command = IDLE;
            nextCommand = IDLE;
        }
    }

    /** An option without its argument: the run does nothing. */
    private void lacking(String option) {
        refuse("command line option " + option + " lacking mandatory argument");
    }

    /**
     * A command line the runtime cannot carry out: one line that names what is wrong, and a
     * run that does nothing and ends with a failure status.
     */
    private void refuse(String problem) {
        System.err.println("Error: " + problem);
        AmsCommandLine target = Main.commandState != null ? Main.commandState : this;
        target.status = -1;
        target.command = IDLE;
        target.nextCommand = IDLE;
        if (target != this) {
            status = -1;
            command = IDLE;
            nextCommand = IDLE;
        }
    }

    /** Writes the saved form. */
    public void write(OutputStream out) throws IOException {
        DataOutputStream d = new DataOutputStream(out);
        d.writeInt(0);
        d.writeInt(status);
        d.writeInt(nextCommand);
        d.writeBoolean(force);
        writeOptional(d, url);
        writeOptional(d, originalJadUrl);
        writeOptional(d, storageName);
        d.writeBoolean(transientSuite);
        d.writeBoolean(reservedFlag1);
        writeOptional(d, descriptor);
        writeOptional(d, midletName);
        d.writeInt(midletNumber);
        writeOptional(d, midletClassName);
        d.writeBoolean(select);
        d.writeBoolean(viewPreinstalled);
        d.writeBoolean(startScreenParity);
        d.writeBoolean(manage);
        writeOptional(d, jarPath);
        writeOptional(d, viewFolder == null ? null : viewFolder.name);
        d.writeInt(managerSelection);
        writeOptional(d, domain);
        writeOptional(d, tckUrl);
        d.writeBoolean(nextGrantAutoInvocation);
        writeOptional(d, reservedText);
        d.writeBoolean(allowSpawn);
        d.writeInt(reservedNumber);
        writeOptional(d, managerMessage);
        d.writeBoolean(memExec);
        d.flush();
    }

    /** Reads the saved form: the saved next command becomes the command. */
    public void read(InputStream in) throws IOException {
        DataInputStream d = new DataInputStream(in);
        d.readInt();
        status = d.readInt();
        command = d.readInt();
        force = d.readBoolean();
        url = readOptional(d);
        originalJadUrl = readOptional(d);
        storageName = readOptional(d);
        transientSuite = d.readBoolean();
        reservedFlag1 = d.readBoolean();
        descriptor = readOptional(d);
        midletName = readOptional(d);
        midletNumber = d.readInt();
        midletClassName = readOptional(d);
        select = d.readBoolean();
        viewPreinstalled = d.readBoolean();
        startScreenParity = d.readBoolean();
        manage = d.readBoolean();
        jarPath = readOptional(d);
        String folder = readOptional(d);
        if (folder != null) {
            viewFolder = SelectorStream.findFolder(folder);
        }
        managerSelection = d.readInt();
        domain = readOptional(d);
        tckUrl = readOptional(d);
        grantAutoInvocation = d.readBoolean();
        reservedText = readOptional(d);
        allowSpawn = d.readBoolean();
        reservedNumber = d.readInt();
        managerMessage = readOptional(d);
        memExec = d.readBoolean();
    }

    private static void writeOptional(DataOutputStream d, String s) throws IOException {
        d.writeBoolean(s != null);
        if (s != null) {
            d.writeUTF(s);
        }
    }

    private static String readOptional(DataInputStream d) throws IOException {
        return d.readBoolean() ? d.readUTF() : null;
    }

    /** The MIDlet entry of suite that a run starts. */
    public SelectorNode selectMidlet(SelectorNode suite) {
        if (midletNumber > 0) {
            return SelectorStream.childAt(suite, midletNumber);
        }
        if (midletClassName != null) {
            return SelectorStream.selectorFindMidlet(suite, midletClassName);
        }
        if (midletName != null) {
            return SelectorStream.findChild(suite, midletName);
        }
        return suite.firstChild;
    }
}
