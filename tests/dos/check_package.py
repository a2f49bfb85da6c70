#!/usr/bin/env python3
"""check_package.py ZARN.ZIP TOP: the package of make dos-dist as FreeDOS's
package tools and a DOS reader take it. Prints a pass or FAIL line for each
check; exits 1 when one fails.

- Every name in the archive is 8.3, upper case, below APPINFO/, BIN/ or
  DOC/ZARN/; APPINFO/ZARN.LSM and BIN/ZARN.EXE are there.
- APPINFO/ZARN.LSM holds the fields of a FreeDOS description in their
  order, between Begin3 and End, each with a value; the version is the one
  the shell's banner shows.
- Every chapter of docs/ and every file of examples/ is in DOC/ZARN/, as DOS
  text: CR LF line ends, no other control bytes but tabs, the bytes outside
  ASCII those of the PC character set for the chapter's characters.
"""
import re
import sys
import zipfile
from pathlib import Path

LSM_FIELDS = ["Title", "Version", "Entered-date", "Description", "Keywords", "Author",
              "Maintained-by", "Primary-site", "Platforms", "Copying-policy"]
DOS_NAME = re.compile(r"^[A-Z0-9_~!#$%&'()@^{}-]{1,8}(\.[A-Z0-9_~!#$%&'()@^{}-]{1,3})?$")

failures = 0


def check(ok, label, detail=""):
    global failures
    if ok:
        print("pass package: " + label)
    else:
        failures += 1
        print("FAIL package: " + label + (": " + detail if detail else ""))


def dos_text_problem(data):
    """What keeps `data` from being a DOS text file, or None."""
    for at, byte in enumerate(data):
        if byte == 0x0A and (at == 0 or data[at - 1] != 0x0D):
            return "a line feed without a carriage return at byte %d" % at
        if byte == 0x0D and data[at + 1:at + 2] != b"\n":
            return "a carriage return alone at byte %d" % at
        if (byte < 0x20 and byte not in (0x09, 0x0A, 0x0D)) or byte == 0x7F:
            return "control byte %d at byte %d" % (byte, at)
    if not data.endswith(b"\r\n"):
        return "no line end at the end"
    return None


def main():
    archive, top = sys.argv[1], Path(sys.argv[2])
    with zipfile.ZipFile(archive) as z:
        files = {i.filename: z.read(i) for i in z.infolist() if not i.is_dir()}

    bad = [n for n in files
           if not re.match(r"^(APPINFO|BIN|DOC/ZARN(/EXAMPLES)?)/[^/]+$", n)
           or not all(DOS_NAME.match(part) for part in n.split("/"))]
    check(not bad, "every name 8.3, upper case, in the package's folders", " ".join(bad))
    exe = files.get("BIN/ZARN.EXE", b"")
    check(exe[:2] == b"MZ", "BIN/ZARN.EXE is a DOS program")

    lsm = files.get("APPINFO/ZARN.LSM")
    check(lsm is not None and dos_text_problem(lsm) is None, "APPINFO/ZARN.LSM is DOS text",
          dos_text_problem(lsm) if lsm else "missing")
    lines = lsm.decode("ascii", "replace").split("\r\n")[:-1] if lsm else []
    names = [line.split(":", 1)[0] for line in lines[1:-1]]
    values = {line.split(":", 1)[0]: line.split(":", 1)[1].strip() for line in lines[1:-1] if ":" in line}
    check(lines[:1] == ["Begin3"] and lines[-1:] == ["End"] and names == LSM_FIELDS
          and all(values.get(f) for f in LSM_FIELDS),
          "the LSM's fields in order, each with a value", repr(lines))
    banner = re.search(r"Version ([0-9.]+)", (top / "shell/PromptLoop.cpp").read_text())
    check(banner is not None and values.get("Version") == banner.group(1),
          "the LSM's version is the banner's", values.get("Version", ""))
    check(re.match(r"^\d{4}-\d\d-\d\d$", values.get("Entered-date", "")) is not None,
          "the LSM's date is YYYY-MM-DD", values.get("Entered-date", ""))

    texts = [n for n in files if n.startswith("DOC/")]
    chapters = sorted(top.glob("docs/*.md"))
    examples = sorted(p for p in (top / "examples").iterdir() if p.is_file())
    manual = [n for n in texts if n.count("/") == 2]
    shipped = [n for n in texts if n.startswith("DOC/ZARN/EXAMPLES/")]
    check(len(manual) == len(chapters) and "DOC/ZARN/README.TXT" in manual,
          "a text for each chapter of the manual", " ".join(sorted(manual)))
    check(len(shipped) == len(examples), "every example and its data", " ".join(sorted(shipped)))
    problems = ["%s: %s" % (n, dos_text_problem(files[n])) for n in texts if dos_text_problem(files[n])]
    check(not problems, "the manual and the examples are DOS text", "; ".join(problems))

    # The characters outside ASCII: none stays as its UTF-8 bytes, and each
    # that the PC set has above ASCII comes out as that byte.
    shipped_text = b"\n".join(files[n] for n in texts)
    lost = []
    for c in sorted({c for chapter in chapters for c in chapter.read_text(encoding="utf-8") if ord(c) >= 0x80}):
        try:
            pc = c.encode("cp437")
        except UnicodeEncodeError:
            pc = None
        if c.encode("utf-8") in shipped_text or (pc is not None and pc[0] >= 0x80 and pc not in shipped_text):
            lost.append("U+%04X" % ord(c))
    check(not lost, "characters outside ASCII in the PC character set", " ".join(lost))
    readme = files.get("DOC/ZARN/README.TXT", b"").decode("cp437")
    check("](GETSTART.TXT)" in readme and "](DOS.TXT)" in readme and ".md)" not in readme,
          "links between chapters name the DOS files")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
