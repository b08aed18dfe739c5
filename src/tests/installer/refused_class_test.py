"""Class files of a suite that the compiler refuses, with the real executable: a suite whose JAR
holds one of them must fail its install (status 1, reason 61, one line naming the class in the
compiler's words), leave no code image and not be installed, since calls to that class would
throw at run time; a class that fails verification does so beside a class that calls a missing
class or extends one, while either of those alone fails alone and the suite installs, and so
does a class that fails verification in a suite whose classes name a missing class in a
method's type (the verifier cannot judge values of a missing class). The
shapes, each added to the generated suite of
tests/suites/framesuite.cmake (whose Frame1000.m takes a frame of 1,000 words, the most the
compiler takes): Frame1001.m, a frame of 1,001 words (plain Java: locals 999, stack 2);
LongCode.m, 65,536 bytes of code; Unverified.m, "aconst_null; ireturn" in a method returning int
(both class files written here). The suite without them installs and runs from its image,
printing Frame1000.m(5). A launch that must compile in memory a JAR holding a refused class
(the installed JAR replaced, its image gone) says the same words and ends with status 1.
Usage: refused_class_test.py EMULATOR EXECUTABLE WORK FRAMESUITE_JAR"""
import os
import re
import struct
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import screen_shots  # noqa: E402
import zelk_runs  # noqa: E402

PACKAGE = "zelk/framesuite/"
# Frame1000.m(5) = 5 + 996 * 997 / 2: every one of its 998 locals takes part.
FRAME_1000 = 5 + 996 * 997 // 2


def class_file(name, code, max_stack, max_locals, superclass="java/lang/Object", takes=None):
    """A class file of PACKAGE + name extending superclass and implementing Probe, with a
    constructor and "public int m(int)" of the given bytecode (no stack map: it has no branch);
    code may instead be a function of the pool's utf8 and ref adders that returns it. With takes
    (a class name), also "public static void take(takes)", which only returns."""
    pool = []

    def utf8(s):
        pool.append(b"\x01" + struct.pack(">H", len(s)) + s.encode())
        return len(pool)

    def ref(tag, *indexes):
        pool.append(bytes([tag]) + b"".join(struct.pack(">H", i) for i in indexes))
        return len(pool)

    this = ref(7, utf8(PACKAGE + name))
    obj = ref(7, utf8(superclass))
    probe = ref(7, utf8(PACKAGE + "Probe"))
    init, void, code_name = utf8("<init>"), utf8("()V"), utf8("Code")
    object_init = ref(10, obj, ref(12, init, void))
    m, m_type = utf8("m"), utf8("(I)I")
    if callable(code):
        code = code(utf8, ref)

    def method(name_index, type_index, stack, locals_, body):
        attribute = struct.pack(">HHI", stack, locals_, len(body)) + body + struct.pack(">HH", 0, 0)
        return (struct.pack(">HHHH", 0x0001, name_index, type_index, 1)
                + struct.pack(">HI", code_name, len(attribute)) + attribute)

    constructor = method(init, void, 1, 1, bytes([0x2A, 0xB7]) + struct.pack(">H", object_init) + bytes([0xB1]))
    methods = [constructor, method(m, m_type, max_stack, max_locals, code)]
    if takes:
        take = method(utf8("take"), utf8("(L%s;)V" % takes), 0, 1, bytes([0xB1]))
        methods.append(struct.pack(">H", 0x0009) + take[2:])
    return (struct.pack(">IHHH", 0xCAFEBABE, 0, 47, len(pool) + 1) + b"".join(pool)
            + struct.pack(">HHHHH", 0x0021, this, obj, 1, probe) + struct.pack(">H", 0)
            + struct.pack(">H", len(methods)) + b"".join(methods) + struct.pack(">H", 0))


def suite_jar(base_jar, path, keep, extra):
    """A copy of base_jar at path holding its classes but the Frame classes not in keep, plus
    the (name, bytes) class files of extra."""
    with zipfile.ZipFile(base_jar) as src, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as dst:
        for n in src.namelist():
            stem = n[len(PACKAGE):-len(".class")] if n.startswith(PACKAGE) else None
            if stem is None or not stem.startswith("Frame") or stem in keep:
                dst.writestr(n, src.read(n))
        for name, data in extra:
            dst.writestr(PACKAGE + name + ".class", data)
    return path


def images(z):
    """The paths of the code images under the data root."""
    return [os.path.join(d, n) for d, _, files in os.walk(z.root) for n in files if n.endswith(".obj")]


# Each refused shape: the JAR's Frame classes, the class files added, the compiler's words.
LONG_CODE = ("LongCode", class_file("LongCode", bytes([0x1B]) + bytes(65534) + bytes([0xAC]), 1, 2))
UNVERIFIED = ("Unverified", class_file("Unverified", bytes([0x01, 0xAC]), 1, 2))


def calls_missing(utf8, ref):
    """The body "return zelkmissing.Gone.call(k)": a call to a class no platform has."""
    gone = ref(7, utf8("zelkmissing/Gone"))
    call = ref(10, gone, ref(12, utf8("call"), utf8("(I)I")))
    return bytes([0x1B, 0xB8]) + struct.pack(">H", call) + bytes([0xAC])


# Classes that fail only because a class they name is missing: each fails alone.
CALLER = ("Caller", class_file("Caller", calls_missing, 1, 2))
SUBCLASS = ("SubOfMissing", class_file("SubOfMissing", bytes([0x1B, 0xAC]), 1, 2, "zelkmissing/Base"))
# A class whose method takes a value of a missing class: the verifier cannot judge such values.
TAKER = ("Taker", class_file("Taker", bytes([0x1B, 0xAC]), 1, 2, takes="zelkmissing/Part"))
VERIFY_WORDS = r"verify zelk\.framesuite\.Unverified: verify error \d+ in zelk\.framesuite\.Unverified"
SHAPES = [
    ("a frame of 1,001 words", ["Frame1000", "Frame1001"], [],
     r"define zelk\.framesuite\.Frame1001: class format error in zelk\.framesuite\.Frame1001: "
     r"frame of m is 1001 words"),
    ("65,536 bytes of code", ["Frame1000"], [LONG_CODE],
     r"define zelk\.framesuite\.LongCode: class format error in zelk\.framesuite\.LongCode: "
     r"code of m is 65536 bytes"),
    ("a verify error", ["Frame1000"], [UNVERIFIED], VERIFY_WORDS),
    # A verify error is no less refused in a suite that refers to classes the platform lacks.
    ("a verify error beside a call to a missing class", ["Frame1000"], [CALLER, UNVERIFIED], VERIFY_WORDS),
    ("a verify error beside a subclass of a missing class", ["Frame1000"], [SUBCLASS, UNVERIFIED], VERIFY_WORDS),
]
# Suites whose only failing classes fail for a missing class: they install, with each named.
ALONE = [
    ("a call to a missing class", [CALLER], None),
    ("a verify error beside a method taking a missing class", [TAKER, UNVERIFIED], VERIFY_WORDS),
    ("a subclass of a missing class", [SUBCLASS], r"prepare zelk\.framesuite\.SubOfMissing: class not found: "
     r"zelkmissing\.Base"),
]


def main():
    emulator, exe, work, base_jar = sys.argv[1:5]
    c = screen_shots.Checks()
    attributes = zelk_runs.suite_attributes("Frames", ["Frames, , zelk.framesuite.Main"])
    os.makedirs(work, exist_ok=True)
    for i, (what, keep, extra, words) in enumerate(SHAPES):
        z = zelk_runs.Zelk(emulator, exe, os.path.join(work, "shape%d" % i))
        z.lay_down(suite_jar(base_jar, os.path.join(work, "shape%d.jar" % i), keep, extra), "frames", attributes)
        rc, out = z.run(["-Dcom.zelk.ams.trace=1", "-install", "file:///suites/frames.jad", "-force"],
                        label="install, " + what)
        c.that(rc == 1, "%s: the install ends with status 1 (exit %s)" % (what, rc))
        failed = [line for line in out.splitlines() if re.search(r"failed.*\(reason 61: " + words, line)]
        c.that(len(failed) == 1, "%s: one line says the install failed, naming the class in the compiler's words"
               % what)
        c.that("Installed" not in out, "%s: nothing says the suite was installed" % what)
        c.that(images(z) == [], "%s: no code image is left: %s" % (what, images(z)))
        rc, out = z.run(["-list"], label="list after " + what)
        c.that("Frames" not in out, "%s: the suite is not installed" % what)

    for what, extra, warning in ALONE:
        z = zelk_runs.Zelk(emulator, exe, os.path.join(work, what.replace(" ", "_")))
        z.lay_down(suite_jar(base_jar, os.path.join(work, what.replace(" ", "_") + ".jar"), ["Frame1000"], extra),
                   "frames", attributes)
        rc, out = z.run(["-Dcom.zelk.ams.trace=1", "-install", "file:///suites/frames.jad", "-force"],
                        label="install, " + what)
        c.that(rc == 0 and "Installed" in out and "failed" not in out, "%s: the class fails alone, the suite installs"
               % what)
        if warning:
            c.that(re.search(warning, out) is not None, "%s: the compiler's warning names the failing class and why"
                   % what)

    # The suite of the 1,000-word frame alone installs and runs from its image.
    z = zelk_runs.Zelk(emulator, exe, os.path.join(work, "good"))
    z.lay_down(suite_jar(base_jar, os.path.join(work, "good.jar"), ["Frame1000"], []), "frames", attributes)
    rc, out = z.run(["-install", "file:///suites/frames.jad", "-force"], label="install, 1,000 words")
    c.that(rc == 0 and "Installed" in out and "failed" not in out, "a frame of 1,000 words installs")
    rc, out = z.run(["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "1"], timeout=300, label="run, 1,000 words")
    lines = re.findall(r"^(?:\[JAVA\])?(framesuite: [^\r\n]*)", out, re.M)
    c.that(rc == 0 and lines == ["framesuite: Frame1000 %d" % FRAME_1000, "framesuite: done"],
           "it runs from its image and computes Frame1000.m(5) = %d: %s" % (FRAME_1000, lines))
    c.that(re.search(r"ams: code image \S+\.obj\s*$", out, re.M) is not None and "compiled in memory" not in out,
           "the code comes from the image")

    # Its installed JAR replaced by one holding a class that fails verification, its image gone:
    # the launch's compile refuses the class in the same words and the run ends with status 1.
    jars = [os.path.join(d, n) for d, _, files in os.walk(z.appdb) for n in files if n.endswith("suite.jar")]
    c.that(len(jars) == 1, "the installed JAR is found: %s" % jars)
    for path in jars:
        suite_jar(base_jar, path + ".tmp", ["Frame1000"], [UNVERIFIED])
        os.replace(path + ".tmp", path)
    for path in images(z):
        os.remove(path)
    rc, out = z.run(["-Dcom.zelk.ams.trace=1", "-run", "0", "-midletNum", "1"], timeout=300,
                    label="launch compiling a refused class")
    c.that(rc == 1, "the launch ends with status 1 (exit %s)" % rc)
    c.that(re.search(r"Cannot load the code of \S+: .*" + SHAPES[2][3], out) is not None,
           "the launch says the compiler's words naming the class")
    c.that("framesuite: " not in out, "nothing of the suite ran")
    return zelk_runs.verdict("refused_class_test", c.failures)


if __name__ == "__main__":
    sys.exit(main())
