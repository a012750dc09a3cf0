#!/usr/bin/env python3
"""Keeps files whose names would clash out of the same unity batch.

A unity batch compiles several .cpp files as one: what one file defines for
itself (an anonymous namespace, `static`, a const variable, a macro, a
using-declaration) is then seen by the files after it. Two such definitions of
one name fail to compile, but a function of the same name with other
parameters becomes a silent overload, and a name another file uses may now
mean something else, also in a header only the later file includes. This
script reads each file's namespace-scope definitions, the names it uses and
what the project's headers it includes declare, and:

  layout <manifest> <layout-out> <source-root>
      manifest lines: <target> TAB <batch> TAB <batches> TAB <file>, the
      batch a hash of the file's name chose out of the target's <batches>.
      Writes <target> TAB batch<N> or "alone" TAB <file> TAB <why alone>.
      Files are taken in path order; one that clashes with a file already in
      its batch goes to the next batch where it clashes with none, or, with
      no such batch, compiles alone. Deterministic: the same files give the
      same layout, and a new file moves only files after it that clash.

  check <batches> <stamp> <stale> <source-root>
      batches lines: <batch> TAB <file>, as configured. Fails naming both files
      and the name when a batch now holds a clash (a file was edited since
      cmake ran), and touches <stale>, which makes cmake lay the batches out
      again on the next build. <stamp>.d lists the headers read.

It reads C++ with a tokenizer and a scope walk, not a compiler: it may see a
clash that is none (the file then only compiles alone), and whatever it
misses that is a real redefinition still fails to compile.
"""

import os
import re
import sys
from collections import defaultdict

TOKEN = re.compile(r"""
    (?P<pp>(?m:^[ \t]*\#(?:\\\n|[^\n])*))
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^(\s"]*)\(.*?\)(?P=delim)")
  | (?P<string>(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")
  | (?P<char>(?:u8|u|U|L)?'(?:\\.|[^'\\\n])*')
  | (?P<number>\.?\d(?:[eEpP][+-]|[\w.'])*)
  | (?P<name>[A-Za-z_]\w*)
  | (?P<newline>\n)
  | (?P<space>[ \t\r\f\v]+)
  | (?P<punct>::|->|\.\.\.|[^\s])
""", re.S | re.X)

DEFINE = re.compile(r"#\s*define\s+([A-Za-z_]\w*)")
INCLUDE = re.compile(r'#\s*include\s*"([^"]+)"')
UNDEF = re.compile(r"#\s*undef\s+([A-Za-z_]\w*)")

# Words that can stand where a declarator name is looked for.
KEYWORDS = {
    "alignas", "alignof", "auto", "bool", "char", "char8_t", "char16_t", "char32_t", "class", "const",
    "consteval", "constexpr", "constinit", "decltype", "double", "enum", "explicit", "extern", "final",
    "float", "friend", "inline", "int", "long", "mutable", "noexcept", "operator", "override", "requires",
    "short", "signed", "sizeof", "static", "static_assert", "struct", "template", "thread_local",
    "typename", "union", "unsigned", "void", "volatile", "wchar_t",
}
# Words that stand before a name without being its type.
NOT_TYPES = {
    "return", "case", "new", "delete", "throw", "co_return", "co_yield", "co_await", "else", "do", "goto",
    "sizeof", "alignof", "decltype", "typename", "using", "namespace", "struct", "class", "enum", "union",
    "operator", "public", "private", "protected", "template", "friend", "virtual", "explicit", "typedef",
    "static_assert", "noexcept", "requires", "concept", "co_return", "emit", "Q_EMIT",
}
# Macros that define a function under their first argument.
DEFINING_MACROS = {"Q_LOGGING_CATEGORY", "Q_STATIC_LOGGING_CATEGORY"}


class Source:
    """One file's names: `internal` are seen only by this file when it is
    compiled alone (name -> line), `external` its classes and variables of
    namespace scope, `aliases` its using-declarations and typedefs (name ->
    (what, line)), `macros` what it #defines and leaves defined; `uses` every
    unqualified name it mentions, `locals` the names it declares inside
    functions and classes (a use of those means its own), `tokens` every
    name (a macro replaces any)."""

    def __init__(self, path):
        self.path = path
        self.internal = {}
        self.external = {}
        self.uses = set()
        self.macros = {}
        self.aliases = {}
        self.functions = {}
        self.tokens = set()
        self.locals = set()
        self.includes = []
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        self.tokens_and_lines = list(self._lex(text))
        self._scope(0, False)
        self._find_locals()

    def _find_locals(self):
        """Names declared as a variable, parameter or member: a type (a name,
        `>`, `*` or `&`) before, and `=`, `;`, `,`, `)`, `{`, `[` or `:`
        after."""
        toks = self.tokens_and_lines
        for i in range(1, len(toks) - 1):
            name = toks[i][0]
            if not re.match(r"[A-Za-z_]\w*$", name) or name in KEYWORDS:
                continue
            before, after = toks[i - 1][0], toks[i + 1][0]
            if after not in ("=", ";", ",", ")", "{", "[", ":"):
                continue
            if before in (">", "*", "&", "&&") or (re.match(r"[A-Za-z_]\w*$", before) and before not in NOT_TYPES):
                self.locals.add(name)

    def _lex(self, text):
        line = 1
        previous = None
        for m in TOKEN.finditer(text):
            kind = m.lastgroup
            value = m.group()
            if kind == "delim":
                kind = "raw"
            if kind == "pp":
                self._preprocessor(value, line)
            elif kind == "name":
                self.tokens.add(value)
                if previous not in (".", "->", "::"):
                    self.uses.add(value)
                yield value, line
            elif kind == "punct":
                yield value, line
            if kind in ("string", "raw", "char", "number"):
                yield "<literal>", line
            if kind not in ("space", "newline", "comment"):
                previous = value if kind in ("name", "punct") else "<literal>"
            line += value.count("\n")

    def _preprocessor(self, directive, line):
        include = INCLUDE.match(directive.strip())
        if include:
            self.includes.append(include.group(1))
        define = DEFINE.match(directive.strip())
        if define:
            self.macros.setdefault(define.group(1), line)
        undef = UNDEF.match(directive.strip())
        if undef:
            self.macros.pop(undef.group(1), None)

    # The walk over namespace scopes. Class, function and initializer bodies
    # are skipped whole: what they define is not seen by another file.
    def _scope(self, i, anonymous):
        toks = self.tokens_and_lines
        while i < len(toks):
            if toks[i][0] == "}":
                return i + 1
            if toks[i][0] == ";":
                i += 1
                continue
            start = i
            i = self._statement_end(i)
            statement = [t for t, _ in toks[start:i]]
            line = toks[start][1]
            end = toks[i][0] if i < len(toks) else ";"
            if end == "{" and statement and statement[0] in ("namespace", "inline"):
                words = [t for t in statement if t not in ("namespace", "inline")]
                i = self._scope(i + 1, anonymous or not words)
                continue
            if end == "{" and statement == ["extern", "<literal>"]:
                i = self._scope(i + 1, anonymous)
                continue
            self._declaration(statement, end, line, anonymous)
            if end == "{":
                body_start = i
                i = self._skip_braces(i)
                if statement and statement[0] == "enum" and (len(statement) < 2 or statement[1] not in ("class", "struct")):
                    self._enumerators(body_start + 1, i - 1, line, anonymous or "static" in statement)
            elif end == ";":
                i += 1
        return i

    def _statement_end(self, i):
        toks = self.tokens_and_lines
        depth = 0
        start = i
        while i < len(toks):
            t = toks[i][0]
            if t in ("(", "["):
                depth += 1
            elif t in (")", "]"):
                depth -= 1
                # A macro call without a semicolon (Q_DECLARE_METATYPE(X))
                # ends where the next line starts.
                if depth == 0 and i == self._call_end(start) and i + 1 < len(toks) \
                        and toks[i + 1][1] > toks[i][1] and toks[i + 1][0] not in ("{", ";", "const", "noexcept", "->"):
                    return i + 1
            elif depth == 0 and t in (";", "{", "}"):
                return i
            elif depth == 0 and t == "namespace" and i > start:
                return i
            i += 1
        return i

    def _call_end(self, start):
        """Index of the ')' closing a statement that is NAME(...), else -1."""
        toks = self.tokens_and_lines
        if start + 1 >= len(toks) or not re.match(r"[A-Z_][A-Z0-9_]*$", toks[start][0]) or toks[start + 1][0] != "(":
            return -1
        depth = 0
        for j in range(start + 1, len(toks)):
            if toks[j][0] == "(":
                depth += 1
            elif toks[j][0] == ")":
                depth -= 1
                if depth == 0:
                    return j
        return -1

    def _skip_braces(self, i):
        toks = self.tokens_and_lines
        depth = 0
        while i < len(toks):
            if toks[i][0] == "{":
                depth += 1
            elif toks[i][0] == "}":
                depth -= 1
                if depth == 0:
                    return i + 1
            i += 1
        return i

    def _enumerators(self, i, end, line, internal):
        toks = self.tokens_and_lines
        expect = True
        depth = 0
        while i < end:
            t = toks[i][0]
            if t in ("(", "{", "["):
                depth += 1
            elif t in (")", "}", "]"):
                depth -= 1
            elif depth == 0 and t == ",":
                expect = True
            elif expect and re.match(r"[A-Za-z_]\w*$", t):
                self._define(t, toks[i][1], internal)
                expect = False
            i += 1

    def _define(self, name, line, internal):
        (self.internal if internal else self.external).setdefault(name, line)

    def _declaration(self, s, end, line, anonymous):
        s = self._strip_template_and_attributes(s)
        if not s:
            return
        static = "static" in s
        # Another name for something declared elsewhere: two files may both
        # say it, as long as they mean the same thing.
        if s[0] == "using":
            if len(s) > 1 and s[1] == "namespace":
                return
            if len(s) > 2 and s[2] == "=":
                self.aliases.setdefault(s[1], (" ".join(s[3:]), line))
            elif len(s) > 1:
                self.aliases.setdefault(s[-1], (" ".join(s[1:]), line))
            return
        if s[0] == "typedef":
            names = [t for t in s if re.match(r"[A-Za-z_]\w*$", t) and t not in KEYWORDS]
            if names:
                self.aliases.setdefault(names[-1], (" ".join(s[1:]), line))
            return
        if s[0] in DEFINING_MACROS and len(s) > 2 and s[1] == "(":
            self._define(s[2], line, anonymous or static)
            return
        head = [t for t in s if t not in ("static", "inline", "constexpr", "const", "extern", "thread_local")]
        if head and head[0] in ("struct", "class", "union", "enum"):
            k = 1
            if head[0] == "enum" and len(head) > 1 and head[1] in ("class", "struct"):
                k = 2
            if k < len(head) and re.match(r"[A-Za-z_]\w*$", head[k]) and head[k] not in KEYWORDS:
                after = head[k + 1] if k + 1 < len(head) else end
                if after in ("{", ";", ":", "final"):
                    # A class defined in a .cpp file is the file's own even
                    # outside an anonymous namespace.
                    self._define(head[k], line, anonymous or end == "{")
                    return
        # A macro called at namespace scope may define names nobody sees
        # (Q_IMPORT_QML_PLUGIN, Q_DECLARE_METATYPE): the same call in two
        # files defines them twice.
        if re.match(r"[A-Z_][A-Z0-9_]*$", s[0]) and len(s) > 1 and s[1] == "(":
            depth = 0
            for k, t in enumerate(s[1:], 1):
                depth += (t == "(") - (t == ")")
                if depth == 0:
                    self.external.setdefault("".join(s[:k + 1]), line)
                    return
            return
        name = self._declarator(s)
        if not name:
            return
        index, is_function = name
        variable_const = not is_function and ("const" in s[:index] or "constexpr" in s[:index]) and "extern" not in s[:index] \
            and "inline" not in s[:index]
        internal = anonymous or static or variable_const
        # A function of the library, defined here and declared in a header
        # every caller includes: another file's function of that name is an
        # overload either way.
        if is_function and not internal:
            self.functions.setdefault(s[index], line)
            return
        self._define(s[index], line, internal)

    @staticmethod
    def _strip_template_and_attributes(s):
        def past(i, opening, closing):
            """The index after the bracket that closes the one at i."""
            depth = 0
            while i < len(s):
                if s[i] == opening:
                    depth += 1
                elif s[i] == closing:
                    depth -= 1
                    if depth == 0:
                        break
                i += 1
            return i + 1

        out = []
        i = 0
        while i < len(s):
            following = s[i + 1] if i + 1 < len(s) else None
            if s[i] == "template" and following == "<":
                i = past(i + 1, "<", ">")
            elif s[i] == "[" and following == "[":
                i = past(i, "[", "]")
            elif s[i] == "alignas" and following == "(":
                i = past(i + 1, "(", ")")
            else:
                out.append(s[i])
                i += 1
        return out

    @staticmethod
    def _declarator(s):
        """(index, is_function) of the name a declaration introduces, or None
        for a member defined outside its class, a macro call, an operator or a
        specialization."""
        angle = 0
        for i, t in enumerate(s):
            if t == "<":
                angle += 1
            elif t == ">":
                angle -= 1
            elif t == ">>":
                angle -= 2
            elif t == "=" and angle == 0:
                return None
            if angle != 0 or not re.match(r"[A-Za-z_]\w*$", t) or t in KEYWORDS:
                continue
            following = s[i + 1] if i + 1 < len(s) else ";"
            if following not in ("(", "=", "{", ";", "[", ","):
                continue
            if i == 0:
                return None  # NAME(...) with no type before it: a macro
            if s[i - 1] in ("::", "operator", "~", ".", "->"):
                return None
            return i, following == "("
        return None


def clash(a, b, project=None):
    """The first name that keeps a and b out of one batch, with where each
    side has it, or None. With a project, the names the headers of one
    file declare (those the other file does not include) count as that
    file's too."""
    headers = {a: {}, b: {}}
    if project:
        seen_a, seen_b = project.headers(a), project.headers(b)
        headers[a] = project.declared(seen_a - seen_b)
        headers[b] = project.declared(seen_b - seen_a)
    for x, y in ((a, b), (b, a)):
        for name, line in sorted(x.internal.items(), key=lambda item: item[1]):
            # Defined twice: a redefinition, or a silent overload.
            if name in y.internal or name in y.external or name in y.aliases:
                return name, x.path, line, y.path, where(y, name)
            # Used by the other file, which may then mean this one.
            if name in y.uses and name not in y.locals:
                return name, x.path, line, y.path, None
            # Declared by a header the other file brings.
            if name in headers[y]:
                return (name, x.path, line) + headers[y][name][1:]
        for name, (what, line) in sorted(x.aliases.items(), key=lambda item: item[1][1]):
            if name in y.aliases:
                if y.aliases[name][0] != what:
                    return name, x.path, line, y.path, y.aliases[name][1]
                continue
            # Used by the other file, which may mean something else by it
            # (a class one of its headers declares): after this file the
            # alias is found first.
            if name in y.uses and name not in y.locals:
                return name, x.path, line, y.path, None
            if name in y.external:
                return name, x.path, line, y.path, y.external[name]
            if name in headers[y] and headers[y][name][0] != what:
                return (name, x.path, line) + headers[y][name][1:]
        for name, line in sorted(x.macros.items(), key=lambda item: item[1]):
            if name in y.tokens:
                return name, x.path, line, y.path, None
    for name, line in sorted(a.external.items(), key=lambda item: item[1]):
        if name in b.external:
            return name, a.path, line, b.path, b.external[name]
    return None


class Project:
    """The project's own headers, found from a file's quoted includes by
    the including file's folder or by the end of their path (include
    folders), and read once."""

    def __init__(self, root):
        self.root = root
        self.sources = {}
        self.by_suffix = defaultdict(list)
        for folder, subfolders, files in os.walk(root):
            subfolders[:] = [d for d in subfolders if not d.startswith((".", "build")) and d != "node_modules"]
            for name in files:
                if name.endswith((".h", ".hpp")):
                    path = os.path.join(folder, name)
                    parts = os.path.relpath(path, root).split(os.sep)
                    for i in range(len(parts)):
                        self.by_suffix["/".join(parts[i:])].append(path)
        self.closures = {}

    def source(self, path):
        if path not in self.sources:
            self.sources[path] = Source(path)
        return self.sources[path]

    def headers(self, source):
        """Every project header the file includes, directly or not."""
        if source.path in self.closures:
            return self.closures[source.path]
        found = set()
        pending = [source]
        while pending:
            current = pending.pop()
            for include in current.includes:
                beside = os.path.normpath(os.path.join(os.path.dirname(current.path), include))
                for path in [beside] if os.path.isfile(beside) else self.by_suffix.get(include, []):
                    if path not in found:
                        found.add(path)
                        pending.append(self.source(path))
        self.closures[source.path] = frozenset(found)
        return self.closures[source.path]

    def declared(self, paths):
        """name -> (what, header, line) for what the headers declare at
        namespace scope; `what` tells two aliases apart."""
        names = {}
        for path in sorted(paths):
            header = self.source(path)
            for table in (header.internal, header.external, header.functions):
                for name, line in table.items():
                    names.setdefault(name, (None, path, line))
            for name, (what, line) in header.aliases.items():
                names.setdefault(name, (what, path, line))
        return names


def where(source, name):
    if name in source.internal:
        return source.internal[name]
    if name in source.external:
        return source.external[name]
    return source.aliases[name][1]


def describe(found):
    name, first, first_line, second, second_line = found
    where = f"{first}:{first_line}"
    other = f"{second}:{second_line}" if second_line else second
    return f"`{name}` ({where}) is also a name in {other}"


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t") for line in f if line.strip()]


def layout(manifest, layout_out, root):
    project = Project(root)
    targets = defaultdict(list)
    for target, batch, count, path in read_lines(manifest):
        targets[target].append((path, int(batch), int(count)))
    lines = []
    for target, files in sorted(targets.items()):
        batches = defaultdict(list)
        for path, home, count in sorted(files):
            source = project.source(path)
            clashes = []
            for batch in [(home + step) % count for step in range(count)]:
                found = next((c for c in (clash(source, k, project) for k in batches[batch]) if c), None)
                if not found:
                    batches[batch].append(source)
                    lines.append(f"{target}\tbatch{batch}\t{path}\t\n")
                    break
                clashes.append(found)
            else:
                lines.append(f"{target}\talone\t{path}\t{describe(clashes[0])}\n")
    with open(layout_out, "w", encoding="utf-8") as f:
        f.writelines(lines)
    return 0


def check(batches_file, stamp, stale, root):
    project = Project(root)
    batches = defaultdict(list)
    for batch, path in read_lines(batches_file):
        batches[batch].append(project.source(path))
    problems = []
    for batch, sources in sorted(batches.items()):
        for i, a in enumerate(sources):
            for b in sources[i + 1:]:
                found = clash(a, b, project)
                if found:
                    problems.append(f"{a.path} and {b.path} share unity batch {batch}: {describe(found)}")
    if problems:
        for problem in problems:
            print(f"error: {problem}", file=sys.stderr)
        print("error: the batches were laid out before this edit; build again and cmake will compile one "
              "of each pair alone (or rename one of the two)", file=sys.stderr)
        with open(stale, "a", encoding="utf-8") as f:
            f.writelines(p + "\n" for p in problems)
        return 1
    # The headers read make the check run again when one changes.
    headers = sorted(set().union(*(project.headers(s) for group in batches.values() for s in group)))
    with open(stamp + ".d", "w", encoding="utf-8") as f:
        f.write(stamp.replace(" ", "\\ ") + ": " + " ".join(h.replace(" ", "\\ ") for h in headers) + "\n")
    with open(stamp, "w", encoding="utf-8"):
        pass
    return 0


def main(argv):
    if len(argv) == 5 and argv[1] == "layout":
        return layout(argv[2], argv[3], argv[4])
    if len(argv) == 6 and argv[1] == "check":
        return check(argv[2], argv[3], argv[4], argv[5])
    if len(argv) >= 3 and argv[1] == "names":
        for path in argv[2:]:
            s = Source(path)
            print(path)
            print("  internal:", sorted(s.internal))
            print("  external:", sorted(s.external))
            print("  macros:  ", sorted(s.macros))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
