"""Every text the runtime shows by number has an English wording in res/zelk.exe.0409.mui (a
missing one shows its placeholder, "I18N:4-n", on the device). The test reads every way the
code looks a text up:
- Java: AmsText.get and .command, AmsTexts.text, SelectorTexts.amsText, UiTexts.text and
  LocalizedStrings' amsText, uiText, pimText, newCommand and formatText(group, number), with the
  number given as a literal, a constant, a choice between such (a ? b : c), an element or
  column of a table (the *_TEXT_IDS and *_TEXTS tables, the PIM field tables), a local set
  from any of these, or a parameter: then the method is itself a lookup and its calls count;
  the installer's reason table (InvalidJadException.TABLE, the text in each row's column 1);
- C++: the native UI's nuiLocalized(id, ...) and the main window's localizedText(group,
  number, ...).
A lookup whose number the test cannot tell fails, like a number without wording.
Usage: ams_wording_test.py SOURCE_DIR"""
import glob
import os
import re
import sys

# Lookups: name -> (group, positions of text numbers). Group None: the group is argument 0.
LOOKUPS = {
    "AmsText.get": (4, [0]), "AmsText.command": (4, [0, 1]), "AmsTexts.text": (4, [0]),
    "SelectorTexts.amsText": (4, [0]), "LocalizedStrings.amsText": (4, [0]),
    "LocalizedStrings.newCommand": (4, [0, 1]), "UiTexts.text": (2, [0]),
    "LocalizedStrings.uiText": (2, [0]), "LocalizedStrings.pimText": (7, [0]),
    "LocalizedStrings.selectorText": (6, [0]), "SelectorTexts.selectorText": (6, [0]),
}
# The classes that define the lookups: their own forwarding bodies are not uses.
DEFINERS = {"AmsText", "AmsTexts", "SelectorTexts", "UiTexts", "LocalizedStrings"}
GROUP_NAMES = {"GROUP_AMS": 4, "GROUP_UI": 2, "GROUP_PIM": 7, "GROUP_SELECTOR": 6}


def strip_comments(text):
    """The Java or C++ text without its comments (line breaks kept)."""
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def split_choice(expr):
    """(then, else) of a top-level "c ? a : b", or None."""
    depth, question = 0, -1
    for i, c in enumerate(expr):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif depth == 0 and c == "?" and question < 0:
            question, nested = i, 0
        elif depth == 0 and question >= 0 and c == "?":
            nested += 1
        elif depth == 0 and question >= 0 and c == ":":
            if nested == 0:
                return expr[question + 1:i], expr[i + 1:]
            nested -= 1
    return None


def split_index(expr):
    """(base, [index expressions]) of "base[i][j]", or None."""
    m = re.match(r"([\w.]+)\s*\[", expr)
    if not m:
        return None
    indexes, i = [], m.end() - 1
    while i < len(expr) and expr[i] == "[":
        depth, j = 0, i
        while j < len(expr):
            depth += expr[j] == "["
            depth -= expr[j] == "]"
            if depth == 0:
                break
            j += 1
        indexes.append(expr[i + 1:j])
        i = j + 1
        while i < len(expr) and expr[i] == " ":
            i += 1
    return (m.group(1), indexes) if i >= len(expr) else None


def call_args(text, start):
    """The top-level arguments of the call whose "(" is at start, and the index after ")"."""
    depth, args, cur, i = 0, [], "", start
    while i < len(text):
        c = text[i]
        if c in "([{":
            depth += 1
            if depth > 1:
                cur += c
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(cur.strip())
                return args, i + 1
            cur += c
        elif c == "," and depth == 1:
            args.append(cur.strip())
            cur = ""
        elif c == '"':
            j = i + 1
            while j < len(text) and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            cur += text[i:j + 1]
            i = j
        else:
            cur += c
        i += 1
    return args, i


class Source:
    """One Java file: its class, text, int constants and int tables."""

    def __init__(self, path):
        self.path = path
        self.name = os.path.splitext(os.path.basename(path))[0]
        with open(path, encoding="utf-8") as f:
            self.text = strip_comments(f.read())
        self.constants = {m.group(1): int(m.group(2)) for m in
                          re.finditer(r"\bint\s+(\w+)\s*=\s*(-?\d+)\s*;", self.text)}
        self.tables = {}
        for m in re.finditer(r"\bint\s*\[\]\s*(\[\])?\s*(\w+)\s*=\s*(?:new\s+int\s*\[\]\s*(?:\[\])?\s*)?\{", self.text):
            body, _ = call_args(self.text, m.end() - 1)
            if m.group(1):
                self.tables[m.group(2)] = [call_args("{" + r.strip()[1:-1] + "}", 0)[0]
                                           for r in body if r.strip().startswith("{")]
            else:
                self.tables[m.group(2)] = [body]

    def method_at(self, index):
        """(name, parameter names, body start) of the method around index, or None."""
        best = None
        keywords = {"if", "for", "while", "switch", "catch", "synchronized", "return", "new", "else"}
        for m in re.finditer(r"(?:public|private|protected|static|final|\s)+(?:[\w\[\]<>.]+\s+)?(\w+)\s*\(([^()]*)\)\s*"
                             r"(?:throws [\w., ]+)?\{", self.text[:index]):
            if m.group(1) not in keywords:
                best = m
        if not best:
            return None
        params = [p.split()[-1] for p in best.group(2).split(",") if p.strip()]
        return best.group(1), params, best.end()


class Reader:
    """Every text number the sources look up, by group."""

    def __init__(self, root):
        """Reads the Java sources under root/classes."""
        self.sources = [Source(p) for p in glob.glob(os.path.join(root, "classes", "**", "*.java"), recursive=True)]
        self.by_name = {s.name: s for s in self.sources}
        self.used = {}        # (group, number) -> set of "File:line"
        self.unresolved = []  # "File:line: call"
        self.with_args = {}   # (group, number) -> set of "File:line" of lookups that pass arguments

    def constant(self, src, name):
        """The value of an int constant named in src (plain or Class.NAME), or None."""
        if "." in name:
            cls, field = name.rsplit(".", 1)
            s = self.by_name.get(cls.split(".")[-1])
            return s.constants.get(field) if s else None
        if name in src.constants:
            return src.constants[name]
        for s in self.sources:
            if name in s.constants and re.search(r"static\s+final\s+int\s+%s\b" % name, s.text):
                return s.constants[name]
        return None

    def table(self, src, name):
        """The rows of an int table named in src (a 1-D table is one row), or None."""
        s = src if name in src.tables else None
        if "." in name:
            cls, name = name.rsplit(".", 1)
            s = self.by_name.get(cls.split(".")[-1])
        if s is None:
            s = next((x for x in self.sources if name in x.tables), None)
        return s.tables.get(name) if s else None

    def values(self, src, expr, at, depth=0, bind=None):
        """The numbers expr may give (a set), or None when it cannot be told. bind maps a
        parameter's name to the argument a call passes for it."""
        expr = expr.strip()
        while expr.startswith("(") and call_args(expr, 0)[1] == len(expr):
            expr = expr[1:-1].strip()
        if re.fullmatch(r"-?\d+", expr):
            return {int(expr)}
        if depth > 8:
            return None
        choice = split_choice(expr)
        if choice:
            a = self.values(src, choice[0], at, depth + 1, bind)
            b = self.values(src, choice[1], at, depth + 1, bind)
            return a | b if a is not None and b is not None else None
        indexed = split_index(expr)
        if indexed:
            base, indexes = indexed
            if bind and base in bind:
                arg_src, arg, arg_at = bind[base]
                return self.values(arg_src, arg + "".join("[%s]" % i for i in indexes), arg_at, depth + 1)
            rows = self.table(src, base)
            if rows is not None:
                return self.table_values(src, rows, indexes, at, depth)
            return self.local(src, base, at, depth, indexes)
        if re.fullmatch(r"[\w.]+", expr):
            if bind and expr in bind:
                arg_src, arg, arg_at = bind[expr]
                return self.values(arg_src, arg, arg_at, depth + 1)
            v = self.constant(src, expr)
            if v is not None:
                return {v}
            return self.local(src, expr, at, depth, None)
        return None

    def table_values(self, src, rows, indexes, at, depth):
        """The numbers of a table's cells: a 1-D table's elements, or the column a constant
        second index names of a 2-D table (every cell when it is not a constant)."""
        cells = []
        if len(rows) == 1 and len(indexes) == 1:
            cells = rows[0]
        else:
            column = indexes[1].strip() if len(indexes) > 1 else None
            for row in rows:
                if column is not None and re.fullmatch(r"\d+", column):
                    if int(column) < len(row):
                        cells.append(row[int(column)])
                else:
                    cells.extend(row)
        out = set()
        for c in cells:
            v = self.values(src, c, at, depth + 1)
            if v is None:
                return None
            out |= v
        return out

    def local(self, src, name, at, depth, indexes):
        """A local's numbers from its assignments (of the whole, or of its elements when
        indexed) in the method around at; a parameter's from the method's calls."""
        method = src.method_at(at)
        if not method:
            return None
        mname, params, start = method
        body = src.text[start:at]
        pattern = r"\b%s\s*=\s*([^;]+);" if indexes is None else r"\b%s\s*\[[^\]]*\]\s*=\s*([^;]+);"
        out, found = set(), False
        for m in re.finditer(pattern % re.escape(name), body):
            if m.group(1).lstrip().startswith("=") or m.group(1).lstrip().startswith("new "):
                continue
            v = self.values(src, m.group(1), start + m.start(), depth + 1)
            if v is None:
                return None
            out |= v
            found = True
        if found:
            return out
        if name in params:
            use = name if indexes is None else name + "".join("[%s]" % i for i in indexes)
            return self.forwarded(src, mname, params.index(name), name, use, depth, len(params))
        return None

    def forwarded(self, src, method, position, param, use, depth, arity=None):
        """The numbers `use` (an expression of the parameter param) takes over every call of
        method, which passes the parameter at position (None when there is no call or one
        cannot be told). A constructor's calls include its subclasses' super(...). In other
        files only calls of the same arity count, and one that cannot be told is taken for a
        method of another class with the same name."""
        out, calls = set(), 0
        callee = r"(?<![\w.])(?:[\w.]+\.)?%s\s*\(|\bnew\s+%s\s*\(" % (re.escape(method), re.escape(method))
        for s in self.sources:
            patterns = [callee]
            if method == src.name and re.search(r"\bextends\s+%s\b" % re.escape(method), s.text):
                patterns.append(r"\bsuper\s*\(")
            for pattern in patterns:
                for m in re.finditer(pattern, s.text):
                    args, end = call_args(s.text, m.end() - 1)
                    declared = all(re.fullmatch(r"(final\s+)?[\w.]+(\s*\[\])*\s+\w+", a) for a in args if a)
                    if re.match(r"\s*(\{|throws\b)", s.text[end:]) or (args and args[0] and declared):
                        continue  # a declaration, not a call
                    if len(args) <= position or not args[position]:
                        continue
                    elsewhere = s is not src
                    if elsewhere and arity is not None and len(args) != arity:
                        continue
                    v = self.values(src, use, m.start(), depth + 1, {param: (s, args[position], m.start())})
                    if v is None and elsewhere:
                        continue
                    if v is None:
                        return None
                    out |= v
                    calls += 1
        return out if calls else None

    def note(self, group, numbers, where):
        """Records the numbers of a lookup at where (negative numbers mean no text)."""
        for n in numbers:
            if n >= 0:
                self.used.setdefault((group, n), set()).add(where)

    def read_java(self):
        """Every lookup of the Java sources."""
        names = "|".join(re.escape(n) for n in LOOKUPS)
        for s in self.sources:
            if s.name in DEFINERS:
                continue
            for m in re.finditer(r"(?<![\w.])(%s|formatText)\s*\(" % names, s.text):
                args, _ = call_args(s.text, m.end() - 1)
                line = s.text.count("\n", 0, m.start()) + 1
                where = "%s:%d" % (s.name, line)
                if m.group(1) == "formatText":
                    g = GROUP_NAMES.get(args[0].split(".")[-1]) if args else None
                    if g is None and args and re.fullmatch(r"\d+", args[0]):
                        g = int(args[0])
                    group, positions = g, [1]
                else:
                    group, positions = LOOKUPS[m.group(1)]
                for p in positions:
                    v = self.values(s, args[p], m.start()) if group is not None and p < len(args) else None
                    if v is None:
                        self.unresolved.append("%s: %s(%s)" % (where, m.group(1), ", ".join(args)))
                    else:
                        self.note(group, v, where)
                        # Arguments passed (an array made here, or one String) must show.
                        passed = args[p + 1] if m.group(1) != "formatText" and len(args) > p + 1 else ""
                        if m.group(1) in ("AmsText.get", "AmsTexts.text", "LocalizedStrings.amsText") and \
                                re.match(r"new\s+String\s*\[\]\s*\{\s*\S|\"|[\w.]+\.get\w*\(", passed):
                            for n in v:
                                self.with_args.setdefault((group, n), set()).add(where)
        # The installer's reason table: {reason, text, hint} rows (-1 for no text); the lookup
        # of a row's text takes column 1, or a number set in its place.
        jad = self.by_name.get("InvalidJadException")
        if jad:
            for row in re.finditer(r"new\s+int\s*\[\]\s*\{\s*\d+\s*,\s*(-?\d+)\s*,", jad.text):
                self.note(4, {int(row.group(1))}, "InvalidJadException.TABLE")
            for n in re.findall(r"\btext\s*=\s*(\d+)\s*;", jad.text):
                self.note(4, {int(n)}, "InvalidJadException")
            self.unresolved = [u for u in self.unresolved if not re.match(
                r"InvalidJadException:\d+: LocalizedStrings.amsText\(text,", u)]
        # The selector's node names: the number comes from the selector file ("i18n-name"),
        # not from the code.
        self.unresolved = [u for u in self.unresolved if not re.match(r"SelectorStream:\d+: \w+\.selectorText\(n\.nameId\)", u)]

    def read_native(self, root):
        """The native UI's and the main window's texts by number."""
        for path in glob.glob(os.path.join(root, "src", "**", "*.cpp"), recursive=True):
            if os.sep + "tests" + os.sep in path:
                continue
            with open(path, encoding="utf-8") as f:
                text = strip_comments(f.read())
            name = os.path.basename(path)
            for m in re.finditer(r"nuiLocalized\(\s*(\d+)", text):
                n = int(m.group(1))
                self.note(n // 1000, {n % 1000}, name)
            for m in re.finditer(r"localizedText\(\s*(\d+)\s*,\s*(\d+)", text):
                self.note(int(m.group(1)), {int(m.group(2))}, name)


def main():
    """Checks the English wording file against every lookup; 0 when nothing is missing."""
    root = sys.argv[1]
    have = {}
    with open(os.path.join(root, "res", "zelk.exe.0409.mui"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"(\d+)\t(.*)", line)
            if m:
                have[int(m.group(1))] = m.group(2)
    reader = Reader(root)
    reader.read_java()
    reader.read_native(root)
    for u in reader.unresolved:
        print("FAILED: cannot tell which text this looks up: " + u)
    missing = sorted(k for k in reader.used if k[0] * 1000 + k[1] not in have)
    # A text the code fills with arguments must show at least the first (the exit
    # confirmation names the MIDlet, a question the suite).
    unfilled = sorted(k for k in reader.with_args if k[0] * 1000 + k[1] in have and
                      "%1" not in have[k[0] * 1000 + k[1]])
    for g, n in unfilled:
        print("FAILED: text %d of group %d (%s) is given arguments but its wording shows none: %r" % (
            n, g, ", ".join(sorted(reader.with_args[(g, n)])), have[g * 1000 + n]))
    for g, n in missing:
        print("FAILED: text %d of group %d (%s) has no English wording" % (n, g, ", ".join(sorted(reader.used[(g, n)]))))
    groups = {}
    for g, _ in reader.used:
        groups[g] = groups.get(g, 0) + 1
    print("ams_wording_test: %d texts named (%s), %d without wording, %d without their arguments, "
          "%d lookups not told" % (len(reader.used), ", ".join("group %d: %d" % kv for kv in sorted(groups.items())),
                                   len(missing), len(unfilled), len(reader.unresolved)))
    few = groups.get(4, 0) < 150 or groups.get(7, 0) < 40
    return 1 if missing or unfilled or reader.unresolved or few else 0


if __name__ == "__main__":
    sys.exit(main())
