#!/usr/bin/env python3
"""The house rules of ARCHITECTURE.md that a text search can check, one rule per run.

    check-rules.py RULE [ROOT]     RULE: flow-fields, theme-literals, names, one-helper, system-headers

Prints why the rule exists and how to mend a hit, then every hit as file:line, and exits 1
when there is one. Comments are left out before matching.
"""
import pathlib
import re
import sys

RULES = {
    "flow-fields": {
        "why": "The state object's flow fields (the name prompt's, the paste's, the cloud "
        "transfer's and the reply flag) are written by their flow helpers only, so every "
        "screen starts a flow the same way and no screen leaves a half-set flow behind.",
        "fix": "Start the flow through its helper in shared/ (NamePromptFlow, PasteFlow, "
        "CloudTransferFlow) and answer a synchronous post through SyncReply; add a helper "
        "operation there if the flow lacks one.",
        "pattern": re.compile(
            r"\b(?:appDelegate|app|delegate|MTAppDelegate::shared\(\))\s*->\s*(FolderType|strFullPath|strChangeName|isPasteFolder|DocumentType|PasteFile|"
            r"arrCopyPathWithName|isSuccuessFullyCopied|cloundFileType|arrSelectedFiles|strUploadFile)"
            r"\s*(?:=(?!=)|\.(?:clear|append|removeAt|removeAll|removeOne|prepend|insert)\s*\(|<<)"),
        # The flows themselves, and the state object that owns and resets the fields.
        "allowed": re.compile(r"^(shared/(NamePromptFlow|PasteFlow|CloudTransferFlow|SyncReply)\.cpp|"
                              r"shell/MTAppDelegate.*\.cpp|app/MTAppDelegate.*\.cpp)$"),
    },
    "theme-literals": {
        "why": "Colours and fonts come from ThemePalette, so the look can be changed in one place "
        "and every screen keeps the same tint, text colour and type.",
        "fix": "Use (or add) a ThemePalette accessor for the colour or font and call it here.",
        "pattern": re.compile(r"\"#?[0-9A-Fa-f]{6}\"|getColor\s*\(\s*(QStringLiteral\s*\()?\"|Font::named\s*\(|QFont\s*\(\s*(QStringLiteral\()?\""),
        "allowed": re.compile(r"^common/(ThemePalette|Utility)\.(cpp|h)$"),
    },
    "names": {
        "why": "Settings keys, credential keys and notification names are the typed constants of "
        "common/Names.h: a misspelt constant does not compile, a misspelt string silently reads "
        "another key or posts to nobody.",
        "fix": "Use the constant from common/Names.h (add it there when the name is new).",
        "pattern": None,  # built from Names.h below
        "allowed": re.compile(r"^common/Names\.h$"),
    },
    "one-helper": {
        "why": "Small helpers every screen needs live once (common/LocalizedKey.h for the string "
        "table): a private copy in each file drifts, and a fix reaches only the copy it was made in.",
        "fix": "Include common/LocalizedKey.h and delete the local copy.",
        "pattern": re.compile(r"^\s*(static\s+)?QString\s+key\s*\(\s*const\s+char\s*\*"),
        "allowed": re.compile(r"^common/LocalizedKey\.h$"),
    },
    "system-headers": {
        "why": "The application sees the system only through platform/: a raw system header under "
        "PDFViewer/ ties a screen to one operating system and skips the stand-in tests replace.",
        "fix": "Use the platform/ stand-in (foundation/FileOps, Paths, Log, ...) or add what is "
        "missing there.",
        "pattern": re.compile(r"^\s*#\s*include\s*<(sys/|unistd\.h|fcntl\.h|dirent\.h|signal\.h|"
                              r"pthread\.h|netinet/|arpa/|netdb\.h|linux/|poll\.h|errno\.h|pwd\.h|"
                              r"curl/|archive|libsecret|microhttpd|dns_sd|hpdf|zlib|unzip|zip\.h)"),
        "allowed": None,
    },
}

# Calls that take a settings key, a credential key or a notification name.
KEYED_CALL = re.compile(
    r"\b(boolForKey|integerForKey|doubleForKey|stringForKey|stringListForKey|dateForKey|setBool|"
    r"setInteger|setDouble|setString|setStringList|setDate|setValue|removeObjectForKey|addObserver|"
    r"defaultCenter\(\)\s*\.\s*post|Keychain::(get|set|remove))\s*\(\s*(QStringLiteral\s*\(\s*|QLatin1String\s*\(\s*)?\"")
# Screens may show a word that happens to be spelt like a key.
DISPLAY_CALL = re.compile(r"\b(setText|setTitle|textLabel|addButtonWithTitle|tr)\s*\(")


def strip_comments(text):
    """The source with comments blanked out, strings and line numbers kept."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def names_pattern(root):
    names = (root / "common" / "Names.h").read_text(encoding="utf-8")
    values = re.findall(r"QLatin1StringView\s+\w+\s*\{\s*\"([^\"]+)\"\s*\}", names)
    return re.compile("\"(" + "|".join(re.escape(v) for v in sorted(values, key=len, reverse=True)) + ")\"")


def hits(rule, root):
    spec = RULES[rule]
    pattern = names_pattern(root) if rule == "names" else spec["pattern"]
    found = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        rel = path.relative_to(root).as_posix()
        if spec["allowed"] and spec["allowed"].match(rel):
            continue
        code = strip_comments(path.read_text(encoding="utf-8", errors="replace"))
        for number, line in enumerate(code.split("\n"), 1):
            if rule == "names":
                if (pattern.search(line) and not DISPLAY_CALL.search(line)) or KEYED_CALL.search(line):
                    found.append(f"{rel}:{number}: {line.strip()}")
            elif pattern.search(line):
                found.append(f"{rel}:{number}: {line.strip()}")
    return found


def main():
    if len(sys.argv) < 2 or sys.argv[1] not in RULES:
        print(__doc__.strip())
        return 2
    rule = sys.argv[1]
    root = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else pathlib.Path(__file__).parent.parent / "PDFViewer")
    found = hits(rule, root)
    spec = RULES[rule]
    print(f"Rule {rule}: {spec['why']}")
    if not found:
        print("No hits.")
        return 0
    print(f"How to mend a hit: {spec['fix']}")
    for hit in found:
        print("  " + hit)
    return 1


if __name__ == "__main__":
    sys.exit(main())
