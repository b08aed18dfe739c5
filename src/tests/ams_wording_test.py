"""Every application-manager text the code names by number has an English wording: texts
asked for directly (AmsText.get(n), AmsText.command(n), ...) and the texts of the tables the
code keeps as int arrays named ..._TEXTS. A missing wording shows its placeholder
("I18N:4-n") on the device.
Usage: ams_wording_test.py SOURCE_DIR"""
import glob
import os
import re
import sys


def main():
    source = sys.argv[1]
    have = set()
    with open(os.path.join(source, "res", "zelk.exe.0409.mui"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"(\d+)\t", line)
            if m:
                have.add(int(m.group(1)))
    used = {}
    for path in glob.glob(os.path.join(source, "classes", "**", "*.java"), recursive=True):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        numbers = [int(n) for n in re.findall(r"AmsText\.\w+\((\d+)", text)]
        for table in re.findall(r"int\[\]\s+\w*TEXTS\s*=\s*\{([^}]*)\}", text):
            numbers += [int(n) for n in re.findall(r"\d+", table)]
        for n in numbers:
            used.setdefault(n, set()).add(os.path.basename(path))
    missing = sorted(n for n in used if 4000 + n not in have)
    for n in missing:
        print("FAILED: text %d (%s) has no English wording" % (n, ", ".join(sorted(used[n]))))
    print("ams_wording_test: %d texts named, %d without wording" % (len(used), len(missing)))
    return 1 if missing or len(used) < 50 else 0


if __name__ == "__main__":
    sys.exit(main())
