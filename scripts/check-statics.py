#!/usr/bin/env python3
"""Lists every mutable variable of static storage in src/ against an allow-list.

Counted: variables at file or namespace scope (with or without `static`, in
named or anonymous namespaces), `static` variables inside functions (lambdas
included) and `static` data members of classes; `thread_local` ones too, as
each thread's copy is still state no caller hands in. Not counted: anything
declared `constexpr`, `const` objects (a pointer counts as const only when the
pointer itself is: `const char* p` is mutable, `const char* const p` is not),
`extern` declarations (the definition is counted where it stands) and
out-of-class definitions of static members (the member is counted in its
class).

Every variable found must be in scripts/statics-allowed.txt, one per line as
`<path> <name>` with `<name>` qualified by its class or function
(`GetRecordSetup::setup`, `CDocument::s_printPlacement`), and every entry
there must still be found: the list only shrinks. `#` starts a comment.

The reader is a tokenizer with a scope stack, not a compiler: it strips
comments, literals and preprocessor lines and tells namespace, class, enum,
function and initializer braces apart from the tokens before them. The self
test at the bottom holds it to a few lines of sample C++ and runs first on
every call.

Usage: scripts/check-statics.py [--list]   (--list prints what is found,
in the allow-list's format; exit status 1 on a new or a stale entry)
"""
from collections import Counter
import os
import re
import sys

ALLOW_LIST = "scripts/statics-allowed.txt"
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")

TOKEN = re.compile(r"""
    (?P<space>\s+)
  | (?P<ident>[A-Za-z_]\w*)
  | (?P<number>\.?\d(?:[\w.']|[eEpP][+-])*)
  | (?P<punct>::|->|.)
""", re.VERBOSE | re.DOTALL)

# Labels and macros that stand in a class body without a semicolon.
ACCESS = {"public", "private", "protected", "signals", "slots", "Q_SIGNALS", "Q_SLOTS"}
BARE_MACROS = {"Q_OBJECT", "Q_GADGET"}
SKIP_FIRST = {"template", "using", "typedef", "namespace", "friend", "static_assert", "extern", "return"}
CLASS_KEYS = {"class", "struct", "union"}


def strip(text):
    """The source with comments, string and character literals and
    preprocessor lines blanked; newlines kept so lines still count."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            # A directive runs to the end of the line, continued by backslashes.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append("\n")
                    i += 2
                    continue
                i += 1
            continue
        if c == "\n":
            line_start = True
            out.append(c)
            i += 1
            continue
        if not c.isspace():
            line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end) or " ")
            i = end
            continue
        raw = re.match(r'R"([^(\s]*)\(', text[i:i + 20]) if c == "R" else None
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            end = text.find(")" + raw.group(1) + '"', i)
            end = n if end < 0 else end + len(raw.group(1)) + 2
            out.append('"' + "\n" * text.count("\n", i, end))
            i = end
            continue
        if c in "\"'":
            # A digit separator (1'000) is no character literal.
            if c == "'" and i > 0 and text[i - 1].isdigit() and i + 1 < n and text[i + 1].isalnum():
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append('"')
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out)


def tokenize(text):
    """[(token, line)]; every literal is one token "STR"."""
    tokens, line = [], 1
    for match in TOKEN.finditer(strip(text)):
        value = match.group()
        if match.lastgroup == "space":
            line += value.count("\n")
        else:
            tokens.append(("STR" if value == '"' else value, line))
    return tokens


def is_ident(token):
    return bool(re.match(r"[A-Za-z_]\w*$", token))


def top_level(tokens):
    """(index, token) of the tokens outside () and [], the opening ones
    themselves included."""
    depth = 0
    for index, token in enumerate(tokens):
        if token in "([":
            if depth == 0:
                yield index, token
            depth += 1
        elif token in ")]":
            depth -= 1
        elif depth == 0:
            yield index, token


def fold_operators(tokens):
    """`operator==` and the like as one token, so their symbols are not read
    as an initializer's '=' or a parameter list."""
    out, i = [], 0
    while i < len(tokens):
        if tokens[i] == "operator":
            i += 1
            if tokens[i:i + 2] == ["(", ")"]:
                i += 2
            while i < len(tokens) and tokens[i] != "(":
                i += 1
            out.append("operator")
            continue
        out.append(tokens[i])
        i += 1
    return out


def drop_prefixes(tokens):
    """The statement without leading template headers, attributes, access
    labels and bare macros; operators folded into one token."""
    tokens = fold_operators(tokens)
    while tokens:
        if tokens[0] == "template" and len(tokens) > 1 and tokens[1] == "<":
            depth, i = 0, 1
            while i < len(tokens):
                depth += {"<": 1, ">": -1}.get(tokens[i], 0)
                if depth == 0:
                    break
                i += 1
            tokens = tokens[i + 1:]
        elif tokens[:2] == ["[", "["]:
            depth, i = 0, 0
            while i < len(tokens):
                depth += {"[": 1, "]": -1}.get(tokens[i], 0)
                if depth == 0:
                    break
                i += 1
            tokens = tokens[i + 1:]
        elif tokens[0] in ACCESS and ":" in tokens[:3]:
            tokens = tokens[tokens.index(":") + 1:]
        elif tokens[0] in BARE_MACROS:
            tokens = tokens[1:]
        else:
            return tokens
    return tokens


def declared_name(tokens):
    """(name, specifiers before it) of a variable declaration, or None when the
    statement declares no variable (a function, a type, an alias)."""
    head = []
    angle = 0
    for index, token in top_level(tokens):
        if token == "<":
            angle += 1
        elif token == ">" and angle:
            angle -= 1
        elif token == ">>" and angle:
            angle = max(0, angle - 2)
        if angle:
            head.append(token)
            continue
        if token in ("=", "{}", ";", ",", ":") or (token == "[" and head):
            break
        if token == "(":
            inner = tokens[index + 1:]
            if inner[:1] == ["*"] or inner[:1] == ["&"]:
                # A pointer to a function: void (*hook)(int).
                close = inner.index(")")
                names = [t for t in inner[:close] if is_ident(t) and t != "const"]
                return (names[-1], head + inner[:close]) if names else None
            contents = inner[:inner.index(")")] if ")" in inner else inner
            if not contents or not (contents[0] == "STR" or contents[0][0].isdigit()
                                    or contents[0] in ("-", "&", "{}", "nullptr", "true", "false")):
                return None  # a function's parameter list
            break
        head.append(token)
    names = [i for i, t in enumerate(head) if is_ident(t)]
    if not names:
        return None
    name_at = names[-1]
    if name_at > 0 and head[name_at - 1] == "::":
        return None  # the definition of a class's static member, or a function's
    if head[name_at] in ("operator",) or "operator" in head:
        return None
    return head[name_at], head[:name_at]


def is_const(specifiers):
    if "constexpr" in specifiers:
        return True
    depth, last_pointer, consts = 0, -1, []
    for index, token in enumerate(specifiers):
        if token == "<":
            depth += 1
        elif token == ">":
            depth -= 1
        elif depth == 0 and token == "*":
            last_pointer = index
        elif depth == 0 and token == "const":
            consts.append(index)
    return any(index > last_pointer for index in consts)


class Scope:
    def __init__(self, kind, name=""):
        self.kind = kind  # namespace, class, enum, function, block
        self.name = name
        self.statement = []
        self.lines = []
        self.resume = False  # the statement around the braces goes on after them


def function_name(tokens):
    """The qualified name before the parameter list: A::B::Run."""
    angle = 0
    for index, token in top_level(tokens):
        angle += {"<": 1, ">": -1}.get(token, 0)
        if token == "(" and index > 0 and angle <= 0:
            i = index - 1
            parts = []
            while i >= 0 and is_ident(tokens[i]):
                parts.insert(0, tokens[i])
                if i >= 1 and tokens[i - 1] == "~":
                    parts.insert(0, "~")
                    i -= 1
                if i < 2 or tokens[i - 1] != "::":
                    break
                parts.insert(0, "::")
                i -= 2
            if parts and parts[-1] != "operator":
                return "".join(parts)
            if i >= 0 and tokens[i] == "operator":
                return "operator"
    return ""


def opens(scope, tokens):
    """What a '{' after these statement tokens opens."""
    words = drop_prefixes(tokens)
    if scope.kind in ("function", "block", "enum"):
        return "block"
    if not words:
        return "block"
    if words[0] == "namespace" or (words[:2] == ["inline", "namespace"]):
        return "namespace"
    if words[0] == "extern" and words[1:2] == ["STR"]:
        return "namespace"
    tops = [token for _, token in top_level(words)]
    if "=" in tops and ("(" not in tops or tops.index("=") < tops.index("(")):
        return "init"
    if "enum" in tops:
        return "enum"
    if any(word in CLASS_KEYS for word in tops) and "(" not in tops:
        return "class"
    if "(" in tops:
        # A constructor's member initializers brace-initialize too: A() : b{1} {
        if ":" in tops[tops.index("("):] and words and (is_ident(words[-1]) or words[-1] == ">"):
            return "init"
        return "function"
    return "init"


def scan(path, text):
    """[(name, line, thread_local)] of the mutable static-storage variables."""
    found = []
    stack = [Scope("namespace")]

    def owner():
        names = [s.name for s in stack if s.kind in ("class", "function") and s.name]
        return names[-1] + "::" if names else ""

    def finish(scope):
        statement, lines = scope.statement, scope.lines
        scope.statement, scope.lines = [], []
        tokens = drop_prefixes(statement)
        if not tokens:
            return
        storage = [t for t in tokens if t in ("static", "thread_local")]
        if scope.kind in ("function", "block"):
            if tokens[0] not in ("static", "thread_local"):
                return
        elif scope.kind == "class":
            if "static" not in [t for _, t in top_level(tokens)]:
                return
        elif scope.kind != "namespace":
            return
        if tokens[0] in SKIP_FIRST:
            return
        tops = [t for _, t in top_level(tokens)]
        if not tops:
            return
        if tops[0] in CLASS_KEYS or tops[0] == "enum":
            # A declaration of a type; one with a body names a variable after it.
            if "{}" not in tops:
                return
            tokens = ["TYPE"] + tokens[tokens.index("{}") + 1:]
            if not any(is_ident(t) for t in tokens[1:]):
                return
        declared = declared_name(tokens)
        if not declared:
            return
        name, specifiers = declared
        if is_const(specifiers):
            return
        line = lines[len(statement) - 1 - statement[::-1].index(name)] if name in statement else 0
        found.append((owner() + name, line, "thread_local" in storage))

    tokens = tokenize(text)
    for value, line in tokens:
        scope = stack[-1]
        if value == "{":
            kind = opens(scope, scope.statement)
            if kind == "init":
                # An initializer: its own statements are looked at like a
                # function's (a lambda's statics), the outer statement goes on.
                new = Scope("block")
                new.resume = True
            elif kind == "block":
                new = Scope("block")
                # A static's initializer inside a function: static T t{1};
                new.resume = drop_prefixes(scope.statement)[:1] in (["static"], ["thread_local"])
            else:
                name = ""
                if kind == "function":
                    name = function_name(drop_prefixes(scope.statement))
                elif kind == "class":
                    tops = [t for _, t in top_level(drop_prefixes(scope.statement))]
                    keys = [i for i, t in enumerate(tops) if t in CLASS_KEYS]
                    after = tops[keys[0] + 1:] if keys else []
                    names = [t for t in after if is_ident(t) and t not in ("final", "alignas")]
                    name = names[0] if names and (len(after) < 2 or after[1] != "::") else ""
                new = Scope(kind, name)
                new.resume = kind in ("class", "enum")
            stack.append(new)
            continue
        if value == "}":
            if len(stack) == 1:
                continue  # unbalanced: a macro's brace; keep going
            closed = stack.pop()
            finish(closed)
            outer = stack[-1]
            if closed.resume:
                outer.statement.append("{}")
                outer.lines.append(line)
            else:
                outer.statement, outer.lines = [], []
            continue
        if value == ";":
            finish(scope)
            continue
        if value == ":" and scope.kind == "class" and scope.statement and \
                all(t in ACCESS for t in drop_prefixes(scope.statement)):
            scope.statement, scope.lines = [], []
            continue
        scope.statement.append(value)
        scope.lines.append(line)
    return found


def scan_tree(root):
    found = []
    for folder, _, files in sorted(os.walk(os.path.join(root, "src"))):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as source:
                text = source.read()
            relative = os.path.relpath(path, root)
            for variable, line, local in scan(relative, text):
                found.append((relative, variable, line, local))
    return found


def read_allow_list(path):
    entries = Counter()
    with open(path, encoding="utf-8") as listing:
        for number, line in enumerate(listing, 1):
            words = line.split("#")[0].split()
            if not words:
                continue
            if len(words) != 2:
                raise SystemExit(f"{path}:{number}: expected '<path> <name>', found {line.strip()!r}")
            entries[tuple(words)] += 1
    return entries


SAMPLE = r'''
#include "x.h"
#define MACRO(a) { static int notCounted; }
namespace {
int g_count = 0;                        // mutable
const int kLimit = 4;
constexpr double kPi = 3.14;
const char* g_name = "a;b{";            // the pointer is mutable
const char* const kNames[] = {"a", "b"};
std::map<int, std::string> g_table{{1, "x"}};
std::function<void()>& Offer() { static std::function<void()> offer; return offer; }
void (*g_hook)(int) = nullptr;
thread_local std::vector<float> t_scratch;
int Twice(int value);
CFoo MakeFoo();
struct CPoint { int x, y; };
enum class EKind { A, B };
std::atomic<int> g_next{1};
}  // namespace

namespace outer::inner {
static int s_depth;
extern int g_elsewhere;
using Alias = std::vector<int>;
}

class CWidget : public QObject {
    Q_OBJECT
public:
    static int s_instances;
    static const int kMax = 3;
    static constexpr int kMin = 1;
    static inline std::mutex s_mutex;
    static CWidget* Instance();
    int m_member = 0;
signals:
    void Changed();
private:
    static void Helper(int a);
    struct CInner { static bool s_flag; };
};

int CWidget::s_instances = 0;

CViewTransform& GetViewTransform()
{
    static CViewTransform view;
    static const CViewTransform identity;
    static std::atomic<uint32_t> next{1};
    static const std::vector<int> kSizes{1, 2};
    int local = 0;
    auto each = [&](int v) { static int calls = 0; return v + calls++; };
    if (local) {
        static thread_local std::vector<int> rows;
    }
    return view;
}

CWidget::CWidget() : m_member{2}, QObject(nullptr)
{
    static std::once_flag once;
}

static CRegistry registry = [] {
    static int made = 0;
    return CRegistry(made);
}();
CFoo g_foo(1, 2);
'''

EXPECTED = [
    ("g_count", False), ("g_name", False), ("g_table", False), ("g_hook", False),
    ("t_scratch", True), ("g_next", False), ("s_depth", False),
    ("CWidget::s_instances", False), ("CWidget::s_mutex", False), ("CInner::s_flag", False),
    ("GetViewTransform::view", False), ("GetViewTransform::next", False), ("GetViewTransform::calls", False),
    ("GetViewTransform::rows", True), ("CWidget::CWidget::once", False),
    ("Offer::offer", False), ("made", False), ("registry", False), ("g_foo", False),
]


def compare(found, allowed):
    """The problems of found [(path, name, line, thread_local)] against the
    allow-list Counter of (path, name): variables not listed (beyond the
    count listed) and entries whose variable has gone."""
    seen = Counter((path, name) for path, name, _, _ in found)
    problems = []
    for path, name, line, local in found:
        if seen[(path, name)] > allowed[(path, name)]:
            kind = "thread_local " if local else ""
            problems.append(f"{path}:{line}: {kind}{name} is mutable process-wide state; hand it in "
                            f"from its owner, or list it with the reason in {ALLOW_LIST}")
            seen[(path, name)] -= 1
    for path, name in sorted(allowed - Counter((p, n) for p, n, _, _ in found)):
        problems.append(f"{ALLOW_LIST}: {path} {name} is gone: remove it from the list")
    return problems


def self_test():
    found = [(name, local) for name, _, local in scan("sample.cpp", SAMPLE)]
    if sorted(found) != sorted(EXPECTED):
        print("check-statics: the self test fails", file=sys.stderr)
        print(f"  missed: {sorted(set(EXPECTED) - set(found))}", file=sys.stderr)
        print(f"  extra:  {sorted(set(found) - set(EXPECTED))}", file=sys.stderr)
        return False
    # Two statics of one name in one file with one listed, and an entry whose
    # variable is gone: one problem each. Listed as often as found: none.
    twice = [("a.cpp", "F::x", 3, False), ("a.cpp", "F::x", 7, False), ("a.cpp", "g", 9, True)]
    listed = Counter({("a.cpp", "F::x"): 1, ("a.cpp", "g"): 1})
    problems = compare(twice, listed + Counter({("b.cpp", "old"): 1}))
    if len(problems) != 2 or not problems[0].startswith("a.cpp:") or " F::x " not in problems[0] \
            or "b.cpp old is gone" not in problems[1] \
            or compare(twice, listed + Counter({("a.cpp", "F::x"): 1})):
        print(f"check-statics: the allow-list self test fails: {problems}", file=sys.stderr)
        return False
    return True


def main(argv):
    if not self_test():
        return 1
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    found = scan_tree(root)
    if "--list" in argv:
        for path, name, _, _ in found:
            print(f"{path} {name}")
        return 0
    problems = compare(found, read_allow_list(os.path.join(root, ALLOW_LIST)))
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-statics: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    print(f"check-statics: {len(found)} mutable static(s) in src/, each on the allow-list")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
