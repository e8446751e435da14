#!/usr/bin/env python3
"""Turns the system's hyphenation dictionaries into TeX pattern files.

Usage: dic2tex.py --out DIR [--quiet] [--source DIR]

Each /usr/share/hyphen/hyph_<tag>.dic of the languages below becomes
DIR/<tag>.tex: a "%" header whose first line names the code page
("% encoding: windows-1251") and which names the source package and its
licence, then
a \\patterns{ block with one pattern per line, in the 8-bit Windows code page
of the language. The reader takes bytes as they stand, so the conversion is
strict: a pattern with a character the code page lacks is left out (and
counted in the header) rather than approximated.

The languages that no single-byte code page covers (the Indic scripts) are
written in UTF-8 instead, marked "% encoding: utf-8"; the reader numbers the
letters of such a file itself.

Dictionaries that are not installed are skipped. The output depends only on
the dictionaries, and a file whose content would not change is not rewritten.
"""

import argparse
import codecs
import os
import subprocess
import sys
import tempfile

# The code page of a file written in UTF-8.
UTF8 = 65001

# Language tag, Windows code page (or UTF8), the package that normally ships it.
LANGUAGES = [
    ("en_US", 1252, "hyphen-en-us"),
    ("en_GB", 1252, "hyphen-en-gb"),
    ("de_DE", 1252, "hyphen-de"),
    ("fr_FR", 1252, "hyphen-fr"),
    ("es_ES", 1252, "hyphen-es"),
    ("it_IT", 1252, "hyphen-it"),
    ("nl_NL", 1252, "hyphen-nl"),
    ("pt_PT", 1252, "hyphen-pt-pt"),
    ("pt_BR", 1252, "hyphen-pt-br"),
    ("pl_PL", 1250, "hyphen-pl"),
    ("cs_CZ", 1250, "hyphen-cs"),
    ("sk_SK", 1250, "hyphen-sk"),
    ("hu_HU", 1250, "hyphen-hu"),
    ("ru_RU", 1251, "hyphen-ru"),
    ("uk_UA", 1251, "hyphen-uk"),
    ("bg_BG", 1251, "hyphen-bg"),
    ("el_GR", 1253, "hyphen-el"),
    ("af_ZA", 1252, "hyphen-af"),
    ("ca_ES", 1252, "hyphen-ca"),
    ("da_DK", 1252, "hyphen-da"),
    ("gl_ES", 1252, "hyphen-gl"),
    ("id_ID", 1252, "hyphen-id"),
    ("is_IS", 1252, "hyphen-is"),
    ("nb_NO", 1252, "hyphen-no"),
    ("sv_SE", 1252, "hyphen-sv"),
    ("hr_HR", 1250, "hyphen-hr"),
    ("ro_RO", 1250, "hyphen-ro"),
    ("sl_SI", 1250, "hyphen-sl"),
    ("sr-Latn_RS", 1250, "hyphen-sr"),
    ("sr_RS", 1251, "hyphen-sr"),
    ("be_BY", 1251, "hyphen-be"),
    ("lt_LT", 1257, "hyphen-lt"),
    ("lv_LV", 1257, "hyphen-lv"),
    ("th_TH", 874, "hyphen-th"),
    # No Windows code page holds these scripts: the files stay in UTF-8.
    ("hi_IN", UTF8, "hyphen-hi"),
    ("mr_IN", UTF8, "hyphen-mr"),
    ("bn_IN", UTF8, "hyphen-bn"),
    ("as_IN", UTF8, "hyphen-as"),
    ("gu_IN", UTF8, "hyphen-gu"),
    ("kn_IN", UTF8, "hyphen-kn"),
    ("ml_IN", UTF8, "hyphen-ml"),
    ("or_IN", UTF8, "hyphen-or"),
    ("pa_IN", UTF8, "hyphen-pa"),
    ("ta_IN", UTF8, "hyphen-ta"),
    ("te_IN", UTF8, "hyphen-te"),
]

# Lines of a dictionary that set options rather than give a pattern.
KEYWORDS = (
    "LEFTHYPHENMIN",
    "RIGHTHYPHENMIN",
    "COMPOUNDLEFTHYPHENMIN",
    "COMPOUNDRIGHTHYPHENMIN",
    "NOHYPHEN",
)


def owning_package(dic_path, fallback):
    """The Debian package that installed the file, or the usual one."""
    try:
        out = subprocess.run(
            ["dpkg", "-S", dic_path],
            capture_output=True,
            text=True,
            check=False,
            env={"LC_ALL": "C", "PATH": os.environ.get("PATH", "/usr/bin:/bin")},
        )
    except OSError:
        return fallback
    if out.returncode != 0:
        return fallback
    first = out.stdout.splitlines()[0] if out.stdout else ""
    name = first.split(":", 1)[0].strip()
    # "diversion by ..." or several packages: keep the plain answer only.
    if not name or " " in name or "," in name:
        return fallback
    return name


def lookup_charset(name):
    """The Python codec for a dictionary's first line (e.g. ISO8859-1, KOI8-R)."""
    name = name.strip().lower()
    for candidate in (name, name.replace("iso8859", "iso-8859"), name.replace("-", "_")):
        try:
            return codecs.lookup(candidate).name
        except LookupError:
            continue
    return None


def read_dictionary(path):
    """Returns (charset, options, pattern lines of the last level)."""
    with open(path, "rb") as f:
        raw = f.read()
    lines = raw.split(b"\n")
    charset_line = lines[0].decode("ascii", "replace").strip() if lines else ""
    codec = lookup_charset(charset_line)
    if codec is None:
        raise ValueError(f"{path}: unknown character set {charset_line!r}")
    levels = [[]]
    options = []
    for bline in lines[1:]:
        line = bline.decode(codec, "strict").strip()
        if line == "NEXTLEVEL":
            # A two-level dictionary: the ordinary patterns are the last level.
            levels.append([])
            continue
        if not line or line.startswith("%") or line.startswith("#"):
            continue
        word = line.split()[0]
        if word in KEYWORDS:
            options.append(line)
            continue
        levels[-1].append(word)
    return charset_line, options, levels[-1]


def convert(tag, code_page, fallback_package, dic_path):
    """The bytes of the TeX file and a one-line summary."""
    charset, options, patterns = read_dictionary(dic_path)
    package = owning_package(dic_path, fallback_package)
    utf8 = code_page == UTF8
    encoding = "utf-8" if utf8 else f"cp{code_page}"
    where = "UTF-8" if utf8 else f"code page {code_page}"
    kept = []
    outside = nonstandard = quoted = markup = 0
    in_exceptions = False
    for p in patterns:
        if in_exceptions:
            # Words of a TeX \hyphenation list up to its closing brace.
            markup += 1
            if "}" in p:
                in_exceptions = False
            continue
        if p.startswith("\\hyphenation"):
            markup += 1
            in_exceptions = "}" not in p
            continue
        if any(c in p for c in "{}\\"):
            markup += 1
            continue
        if "/" in p or "=" in p:
            nonstandard += 1
            continue
        if "'" in p or '"' in p:
            # The reader treats these as quotes that join the following
            # patterns into one token, which would spoil its neighbours too.
            quoted += 1
            continue
        try:
            kept.append(p.encode(encoding, "strict"))
        except UnicodeEncodeError:
            outside += 1
    # The first line names the code page for the reader; TeX skips it.
    head = [
        "% encoding: utf-8" if utf8 else f"% encoding: windows-{code_page}",
        f"% {tag}.tex: TeX hyphenation patterns, "
        + ("UTF-8." if utf8 else f"Windows code page {code_page}."),
        f"% Converted from {dic_path} (character set {charset})",
        f"% of the Debian package {package}.",
        f"% Copyright and licence: /usr/share/doc/{package}/copyright",
    ]
    for o in options:
        head.append(f"% Dictionary option: {o}")
    head += [
        f"% Patterns written: {len(kept)}.",
        f"% Left out, characters outside {where}: {outside}.",
        f"% Left out, non-standard (with / or =): {nonstandard}.",
        f"% Left out, with an apostrophe or double quote: {quoted}.",
        f"% Left out, TeX commands and exception words: {markup}.",
    ]
    # The header is plain ASCII except for option lines, which are encoded
    # leniently: they are comments the reader skips.
    text = b"\n".join(h.encode(encoding, "replace") for h in head)
    body = b"\n".join(kept)
    data = text + b"\n\\patterns{\n" + body + (b"\n" if kept else b"") + b"}\n"
    summary = (
        f"{tag}: {len(kept)} patterns from {dic_path} ({package}); left out: "
        f"{outside} outside {'UTF-8' if utf8 else f'cp{code_page}'}, {nonstandard} non-standard, "
        f"{quoted} quoted, {markup} TeX lines"
    )
    return data, summary


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    except FileNotFoundError:
        pass
    folder = os.path.dirname(path) or "."
    fd, tmp = tempfile.mkstemp(prefix=".dic2tex-", dir=folder)
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.chmod(tmp, 0o644)
        os.replace(tmp, path)
    except BaseException:
        if os.path.exists(tmp):
            os.unlink(tmp)
        raise
    return True


def main(argv):
    ap = argparse.ArgumentParser(description="Convert hyphenation dictionaries to TeX pattern files.")
    ap.add_argument("--out", required=True, help="folder that receives the .tex files")
    ap.add_argument("--quiet", action="store_true", help="print nothing but errors")
    ap.add_argument("--source", default="/usr/share/hyphen", help="folder of the hyph_*.dic files")
    args = ap.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    status = 0
    for tag, code_page, package in LANGUAGES:
        dic = os.path.join(args.source, f"hyph_{tag}.dic")
        if not os.path.isfile(dic):
            continue
        try:
            data, summary = convert(tag, code_page, package, dic)
        except (OSError, ValueError, UnicodeDecodeError) as e:
            print(f"dic2tex: {dic}: {e}", file=sys.stderr)
            status = 1
            continue
        changed = write_if_changed(os.path.join(args.out, f"{tag}.tex"), data)
        if not args.quiet:
            print(summary + ("" if changed else " (unchanged)"))
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
