"""The preinstall folder end to end: the real executable, headless, started with "-preinstall"
over folders of the WTK's suites (copied unchanged; one descriptor under another name so that
it is listed first), the screens read back through the input script's "describe".

  1. A folder of four suites installs them all (the progress form with its two gauges is
     seen on the way), each marked preinstalled and not removable; the process ends by itself.
  2. The same folder again is skipped as a whole: no file of the suites and not the selector
     changes.
  3. The manager with "-viewPreinstalled" lists exactly the preinstalled suites.
  4. A folder whose first listed descriptor is refused (WMADemo: reason 58) installs the suites
     before it, ends in the error alert with the reason, and dismissing the alert ends the
     process; the earlier preinstalled suite not in this folder is removed first.
  5. "-dontdelete" keeps the suites preinstalled earlier.
  6. With "-ginstall" as well, the folder is preinstalled first and the URL installed after.
Usage: preinstall_test.py EMULATOR EXECUTABLE WORK WTK_FOLDER WORDING_FILE"""
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import zelk_runs  # noqa: E402

class Run(zelk_runs.CheckedZelk):
    """The test's work folder, its runs of the executable and its checks."""

    def __init__(self, emulator, exe, work):
        """A fresh work folder; no check made yet."""
        zelk_runs.CheckedZelk.__init__(self, emulator, exe, work)
        self.runs = 0

    def zelk(self, args, script=None):
        """Runs the executable; (exit code or None when it did not end, output without LED lines,
        the screens the script's "describe @D" lines wrote down)."""
        self.runs += 1
        described = os.path.join(self.work, "describe-%d.txt" % self.runs)
        if script is not None:
            script = [line.replace("@D", described) for line in script]
        rc, out = zelk_runs.CheckedZelk.zelk(self, args, script)
        screens = []
        if os.path.exists(described):
            with open(described, encoding="utf-8") as f:
                screens = [s.strip("\n") for s in f.read().split("---\n") if s.strip()]
            for s in screens:
                print("-- screen\n" + s)
        return rc, out, screens

    def selector_suites(self):
        """{name: {field: value}} of the suites in "selector.utf"."""
        path = os.path.join(self.appdb, "selector.utf")
        if not os.path.exists(path):
            return {}
        text = open(path, "rb").read().decode("utf-8", "replace")
        suites = {}
        current = None
        for line in text.splitlines():
            line = re.sub(r"^[\x00-\x20]+", "", line)
            m = re.match(r"([a-z_-]+)=(.*?)(, \\)?$", line)
            if not m:
                continue
            if m.group(1) in ("suite", "midlet", "folder"):
                current = suites.setdefault(m.group(2), {}) if m.group(1) == "suite" else None
            elif current is not None:
                current[m.group(1)] = m.group(2)
        return suites

    def suite_files(self):
        """{name: (size, mtime_ns)} of the suites' files and of anything an install left."""
        found = {}
        if os.path.isdir(self.appdb):
            for f in sorted(os.listdir(self.appdb)):
                if re.match(r"s[0-9]+_", f) or f.startswith("t.p") or f == "selector.utf":
                    st = os.stat(os.path.join(self.appdb, f))
                    found[f] = (st.st_size, st.st_mtime_ns)
        return found


def folder(run, name, suites, renamed=None):
    """A preinstall folder below the data root with the WTK suites (their files unchanged);
    renamed maps a suite to another descriptor name."""
    path = os.path.join(run.root, name)
    os.makedirs(path)
    for s in suites:
        shutil.copy(os.path.join(run.wtk, s + ".jar"), path)
        jad = (renamed or {}).get(s, s) + ".jad"
        shutil.copy(os.path.join(run.wtk, s + ".jad"), os.path.join(path, jad))
    return "file:///%s/" % name


def installed(run):
    """The names of the installed suites, from "-list"."""
    rc, out, _ = run.zelk(["-list"])
    return set(re.findall(r"\[JAVA\]  Name: (.*)", out))


def describe_when_built():
    """Script lines writing the screen down once the progress form holds its last gauge (the
    form is filled item by item, so a description taken at a fixed time may catch it half
    built)."""
    return ["wait-text 60000 max=100", "describe @D"]


def progress_form_seen(screens, count):
    """Whether a description shows the progress form of a folder of count suites."""
    for s in screens:
        if "title Installing the preinstalled applications" not in s:
            continue
        items = re.findall(r"^item (\d) (\w+) label=(.*)$", s, re.M)
        if (len(items) == 3 and items[0][1] == "string" and items[0][2].startswith("Please wait.")
                and items[1][1] == "gauge" and re.search(r"label=Applications value=\d max=%d$" % count, s, re.M)
                and items[2][1] == "gauge" and re.search(r"^item 2 gauge label=.* max=100$", s, re.M)
                and "soft Cancel|" in s):
            return True
    return False


def main():
    emulator, exe, work, wtk, wording = (sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]),
                                         sys.argv[4], sys.argv[5])
    run = Run(emulator, exe, work)
    run.wtk = wtk
    os.makedirs(os.path.join(run.root, "Windows"))
    shutil.copy(wording, os.path.join(run.root, "Windows"))

    # 1. Four suites, all installed; the progress form seen while they install.
    first = folder(run, "pre", ["FPDemo", "Games", "Photoalbum", "UIDemo"])
    rc, out, screens = run.zelk(["-preinstall", first], describe_when_built())
    run.expect(rc == 0, "the first preinstallation ends by itself")
    run.expect(progress_form_seen(screens, 4), "the progress form shows the heading and both gauges")
    names = installed(run)
    run.expect(names == {"FPDemo", "SunSamples - Games", "UIDemo", "PhotoAlbum"}, "-list shows the four suites: %s" % names)
    suites = run.selector_suites()
    run.expect(len(suites) == 4 and all(s.get("preinstalled") == "Y" and s.get("removable") == "N"
                                        for s in suites.values()),
               "each is preinstalled and not removable: %s" % suites)
    files = run.suite_files()

    # 2. The same folder again: skipped as a whole, nothing written.
    rc, out, _ = run.zelk(["-preinstall", first])
    run.expect(rc == 0, "the second preinstallation ends by itself")
    run.expect(run.suite_files() == files, "the second run writes no suite file and not the selector")

    # 3. The manager's preinstalled view lists them (a suite installed otherwise is not listed).
    shutil.copy(os.path.join(wtk, "PDAPDemo.jad"), os.path.join(run.root, "suites"))
    shutil.copy(os.path.join(wtk, "PDAPDemo.jar"), os.path.join(run.root, "suites"))
    rc, out, _ = run.zelk(["-install", "file:///suites/PDAPDemo.jad", "-force"])
    run.expect(run.selector_suites().get("PDAPDemo", {}).get("preinstalled") == "N",
               "a suite installed from the command line is not preinstalled")
    rc, out, screens = run.zelk(["-viewPreinstalled"], ["wait-window Applications", "sleep 500", "describe @D"]
                                + ["key f4", "sleep 200"] * 10)
    rows = re.findall(r"^list .* rows (.*)$", screens[0], re.M) if screens else []
    run.expect(rows == ["[x]FPDemo [ ]PhotoAlbum [ ]SunSamples - Games [ ]UIDemo"],
               "the preinstalled view lists exactly the preinstalled suites: %s" % rows)
    run.expect(rc == 0, "the manager ends by the exit key")

    # 4. A refused descriptor listed first (so installed last): the suites before it stay,
    # the error alert gives the reason, dismissing it ends the process. Without -dontdelete
    # the earlier preinstalled Games and PhotoAlbum go first.
    bad = folder(run, "bad", ["FPDemo", "UIDemo", "WMADemo"], {"WMADemo": "A_WMADemo"})
    rc, out, screens = run.zelk(["-preinstall", bad], ["wait-window Error", "sleep 500", "describe @D"]
                                + ["key f1", "sleep 200"] * 10)
    run.expect(rc == 0, "the run with the refused suite ends when the alert is dismissed")
    alert = [s for s in screens if s.startswith("kind") and "title Error" in s]
    run.expect(len(alert) == 1 and re.search(r"^alert .*protection domain does not give\. - 58", alert[0], re.M)
               is not None, "the error alert gives the refusal and its reason 58")
    names = installed(run)
    run.expect(names == {"FPDemo", "UIDemo", "PDAPDemo"},
               "the suites before the refused one are installed, Games and PhotoAlbum removed, PDAPDemo kept: %s"
               % names)
    run.expect(not any(f.startswith("t.p") for f in run.suite_files()), "the refused install leaves no file")

    # 5. -dontdelete keeps them while another folder is preinstalled.
    more = folder(run, "more", ["Games"])
    rc, out, _ = run.zelk(["-preinstall", more, "-dontdelete"])
    names = installed(run)
    run.expect(rc == 0 and names == {"FPDemo", "UIDemo", "PDAPDemo", "SunSamples - Games"},
               "-dontdelete keeps the earlier preinstalled suites: %s" % names)
    suites = run.selector_suites()
    run.expect(suites.get("SunSamples - Games", {}).get("preinstalled") == "Y", "Games is preinstalled again")

    # 6. With "-ginstall" the preinstallation comes first, then the manager installs the URL
    # in the next run of the same process (not preinstalled); the exit key ends it.
    shutil.copy(os.path.join(wtk, "Games.jad"), os.path.join(run.root, "suites"))
    shutil.copy(os.path.join(wtk, "Games.jar"), os.path.join(run.root, "suites"))
    both = folder(run, "both", ["FPDemo"])
    rc, out, _ = run.zelk(["-preinstall", both, "-ginstall", "file:///suites/Games.jad", "-force"],
                          ["wait-window Applications", "sleep 500"] + ["key f4", "sleep 300"] * 10)
    suites = run.selector_suites()
    run.expect(rc == 0 and suites.get("FPDemo", {}).get("preinstalled") == "Y"
               and suites.get("SunSamples - Games", {}).get("preinstalled") == "N",
               "-preinstall with -ginstall preinstalls the folder, then installs the URL: %s" % suites)

    left = os.listdir(run.cwd)
    run.expect(not left, "nothing written outside the data root: %s" % left)
    print("preinstall_test: %d failure(s)" % len(run.failures))
    return 1 if run.failures else 0


if __name__ == "__main__":
    sys.exit(main())
