#include "lang/python/collector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/python/parser.h"

namespace vrn {
namespace {

const char* kind_word(SymbolKind k) {
  switch (k) {
    case SymbolKind::Function: return "function";
    case SymbolKind::Class: return "class";
    case SymbolKind::Method: return "method";
    case SymbolKind::Property: return "property";
    case SymbolKind::Variable: return "variable";
    case SymbolKind::Import: return "import";
    default: return "other";
  }
}

// "name kind flags [export=E] [parent=P] start-line:col..end-line:col lines=N"
std::string dump(const Symbol& s) {
  std::string out(s.name);
  out.append(" ").append(kind_word(s.kind));
  char buf[96];
  std::snprintf(buf, sizeof buf, s.flags ? " %#x" : " %x", s.flags);
  out.append(buf);
  if (s.export_name) out.append(" export=").append(*s.export_name);
  if (s.parent) out.append(" parent=").append(std::to_string(*s.parent));
  std::snprintf(buf, sizeof buf, " %u:%u..%u:%u lines=%u", s.start.line, s.start.column, s.end.line, s.end.column,
                s.lines());
  return out.append(buf);
}

const char* import_kind(ImportKind k) {
  switch (k) {
    case ImportKind::Named: return "named";
    case ImportKind::Namespace: return "namespace";
    case ImportKind::StarReexport: return "star";
    default: return "other";
  }
}

// "specifier kind[:name] [binding=B] line:col"
std::string dump(const Import& i) {
  std::string out = std::string(i.specifier) + " " + import_kind(i.kind);
  if (i.kind == ImportKind::Named) out += ":" + std::string(i.imported_name);
  if (i.binding) out += " binding=" + std::to_string(*i.binding);
  return out + " " + std::to_string(i.position.line) + ":" + std::to_string(i.position.column);
}

// "name I|M|S [in=E] line:col"
std::string dump(const NameUse& u) {
  const char* kind = u.kind == UseKind::Identifier ? "I" : u.kind == UseKind::Member ? "M" : "S";
  std::string out = std::string(u.name) + " " + kind;
  if (u.enclosing) out += " in=" + std::to_string(*u.enclosing);
  return out + " " + std::to_string(u.position.line) + ":" + std::to_string(u.position.column);
}

template <typename T>
std::vector<std::string> dump_all(const std::vector<T>& records) {
  std::vector<std::string> out;
  for (const T& r : records) out.push_back(dump(r));
  return out;
}

FileAnalysis analyze(std::string_view text, std::string_view rel_path = "pkg/mod.py") {
  return analyze_python(AnalyzeInput{"python", rel_path, text, 7});
}

class PyCollector : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!py::parse_module("x = 1\n").ok) GTEST_SKIP() << "the Python parser is not built yet";
  }
};

struct SymbolCase {
  const char* text;
  std::vector<std::string> symbols;
};

TEST_F(PyCollector, Declarations) {
  const SymbolCase cases[] = {
      {"def f(): pass\n", {"f function 0x80 export=f 1:4..1:13 lines=1"}},
      {"async def _f():\n    pass\n", {"_f function 0xc0 1:10..2:8 lines=2"}},
      {"class C:\n    def __init__(self):\n        pass\n",
       {"C class 0x80 export=C 1:6..3:12 lines=3", "__init__ method 0x68 parent=0 2:8..3:12 lines=2"}},
      // A def in a function: no top-level mark, no export, no parent.
      {"def outer():\n    def inner(): pass\n", {"outer function 0x80 export=outer 1:4..2:21 lines=2",
                                                  "inner function 0 2:8..2:21 lines=1"}},
      // A def in a method is a function too.
      {"class C:\n    def m(self):\n        def h(): pass\n",
       {"C class 0x80 export=C 1:6..3:21 lines=3", "m method 0x8 parent=0 2:8..3:21 lines=2",
        "h function 0 3:12..3:21 lines=1"}},
      {"x: int\n", {"x variable 0x80 export=x 1:0..1:6 lines=1"}},
      {"for i in range(3): pass\n", {}},
      {"with open(p) as f: pass\ntry: pass\nexcept E as e: pass\nglobal g\ntype T = int\n", {}},
      // Targets: tuples, lists and stars unpacked; attributes and subscripts declare nothing.
      {"a, [b, *c] = d = v\nself.x = 1\ny[0] = 2\n",
       {"a variable 0x80 export=a 1:0..1:18 lines=1", "b variable 0x80 export=b 1:4..1:18 lines=1",
        "c variable 0x80 export=c 1:8..1:18 lines=1", "d variable 0x80 export=d 1:13..1:18 lines=1"}},
      {"class C:\n    x = 1\n    y: int\n    z += 1\n",
       {"C class 0x80 export=C 1:6..4:10 lines=4", "x property 0x8 parent=0 2:4..2:9 lines=1",
        "y property 0x8 parent=0 3:4..3:10 lines=1", "z property 0x8 parent=0 4:4..4:10 lines=1"}},
      // Inside a function body assignments are locals.
      {"def f():\n    x = 1\n", {"f function 0x80 export=f 1:4..2:9 lines=2"}},
      // Declared twice: the first kind and start, the last end, both flags.
      {"def f(): pass\n\n@app.route('/')\ndef f(): pass\n", {"f function 0x84 export=f 1:4..4:13 lines=4"}},
      {"def f(): pass\nf = wrap(f)\n", {"f function 0x80 export=f 1:4..2:11 lines=2"}},
      // The import had no export name, so it takes the assignment's.
      {"try:\n    import json\nexcept ImportError:\n    json = None\n",
       {"json import 0x80 export=json 2:11..4:15 lines=3"}},
      {"if TYPE_CHECKING:\n    from m import T\n", {"T import 0x80 2:18..2:19 lines=1"}},
      // Modules and blocks at module level stay module level.
      {"while x:\n    def loop(): pass\n", {"loop function 0x80 export=loop 2:8..2:20 lines=1"}},
      {"match v:\n    case 1:\n        k = 2\n", {"k variable 0x80 export=k 3:8..3:13 lines=1"}},
      {"", {}},
  };
  for (const SymbolCase& c : cases) {
    FileAnalysis a = analyze(c.text);
    EXPECT_FALSE(a.unparsed) << c.text;
    EXPECT_EQ(dump_all(a.symbols), c.symbols) << c.text;
  }
}

TEST_F(PyCollector, DecoratorsAndDunders) {
  const SymbolCase cases[] = {
      {"@functools.lru_cache(maxsize=None)\ndef f(): pass\n", {"f function 0x80 export=f 2:4..2:13 lines=1"}},
      {"@app.route('/')\ndef f(): pass\n", {"f function 0x84 export=f 2:4..2:13 lines=1"}},
      {"@abc.abstractmethod\ndef f(): pass\n", {"f function 0x280 export=f 2:4..2:13 lines=1"}},
      {"@typing.override\ndef f(): pass\n", {"f function 0x180 export=f 2:4..2:13 lines=1"}},
      {"@dataclass\nclass D: pass\n", {"D class 0x80 export=D 2:6..2:13 lines=1"}},
      {"@dataclasses.dataclass(frozen=True)\nclass D: pass\n", {"D class 0x80 export=D 2:6..2:13 lines=1"}},
      // A class decorator is never abstract or overriding.
      {"@my.abstractmethod_override\nclass D: pass\n", {"D class 0x84 export=D 2:6..2:13 lines=1"}},
      // Calls are looked through at every level; a subscript gives ".y".
      {"@a().b()()\ndef f(): pass\n", {"f function 0x84 export=f 2:4..2:13 lines=1"}},
      {"@x[0].property\ndef f(): pass\n", {"f function 0x80 export=f 2:4..2:13 lines=1"}},
      {"@(lambda f: f)\ndef f(): pass\n", {"f function 0x84 export=f 2:4..2:13 lines=1"}},
      {"__version__ = '1'\n__x = 1\n", {"__version__ variable 0xe0 1:0..1:17 lines=1",
                                          "__x variable 0xc0 2:0..2:7 lines=1"}},
      // A dunder name has at least five bytes.
      {"_____ = 1\n____ = 2\n", {"_____ variable 0xe0 1:0..1:9 lines=1", "____ variable 0xc0 2:0..2:8 lines=1"}},
  };
  for (const SymbolCase& c : cases) {
    EXPECT_EQ(dump_all(analyze(c.text).symbols), c.symbols) << c.text;
  }
}

TEST_F(PyCollector, ExportNamesFollowAll) {
  const SymbolCase cases[] = {
      // An empty __all__: nothing but flagged or package imports is exported.
      {"__all__ = []\nimport os\ndef f(): pass\n",
       {"__all__ variable 0xe0 1:0..1:12 lines=1", "os import 0x80 2:7..2:9 lines=1",
        "f function 0x80 3:4..3:13 lines=1"}},
      {"__all__ = ['a']\n__all__ += ['b']\na = b = c = 1\n",
       {"__all__ variable 0xe0 1:0..2:16 lines=2", "a variable 0x90 export=a 3:0..3:13 lines=1",
        "b variable 0x90 export=b 3:4..3:13 lines=1", "c variable 0x80 3:8..3:13 lines=1"}},
      // A value that is not a list or tuple makes no list: the underscore rule applies.
      {"__all__ = make_list()\na = 1\n_b = 2\n",
       {"__all__ variable 0xe0 1:0..1:21 lines=1", "a variable 0x80 export=a 2:0..2:5 lines=1",
        "_b variable 0xc0 3:0..3:6 lines=1"}},
      // Concatenated parts are joined; non-strings are skipped; an
      // annotated assignment counts; nested blocks do not.
      {"__all__: list = ('a' 'b', x, \"c\")\nif 1:\n    __all__ = ['d']\nab = c = d = 1\n",
       {"__all__ variable 0xe0 1:0..3:19 lines=3", "ab variable 0x90 export=ab 4:0..4:14 lines=1",
        "c variable 0x90 export=c 4:5..4:14 lines=1", "d variable 0x80 4:9..4:14 lines=1"}},
      // __all__ may be any target of a chain.
      {"x = __all__ = ['a']\na = 1\n",
       {"x variable 0x80 1:0..1:19 lines=1", "__all__ variable 0xe0 1:4..1:19 lines=1",
        "a variable 0x90 export=a 2:0..2:5 lines=1"}},
  };
  for (const SymbolCase& c : cases) {
    EXPECT_EQ(dump_all(analyze(c.text).symbols), c.symbols) << c.text;
  }
  // In a package's __init__.py every import is exported, and so are private names.
  EXPECT_EQ(dump_all(analyze("from .a import b\nimport c\n_p = 1\n", "pkg/__init__.py").symbols),
            (std::vector<std::string>{"b import 0x80 export=b 1:15..1:16 lines=1",
                                      "c import 0x80 export=c 2:7..2:8 lines=1",
                                      "_p variable 0xc0 export=_p 3:0..3:6 lines=1"}));
  // A plain suffix test: x__init__.py is a package init, __init__.pyi is not.
  EXPECT_TRUE(analyze("import c\n", "pkg/x__init__.py").symbols[0].export_name);
  EXPECT_FALSE(analyze("import c\n", "pkg/__init__.pyi").symbols[0].export_name);
}

struct ImportCase {
  const char* text;
  std::vector<std::string> symbols;
  std::vector<std::string> imports;
};

TEST_F(PyCollector, Imports) {
  const ImportCase cases[] = {
      {"import os.path\n", {"os import 0x80 1:7..1:14 lines=1"}, {"os.path namespace binding=0 1:7"}},
      {"import a.b as c, d\n",
       {"c import 0x80 1:14..1:15 lines=1", "d import 0x80 1:17..1:18 lines=1"},
       {"a.b namespace binding=0 1:7", "d namespace binding=1 1:17"}},
      {"from . import x\n", {"x import 0x80 1:14..1:15 lines=1"}, {". named:x binding=0 1:14"}},
      {"from ..a.b import c as d\n", {"d import 0x80 1:23..1:24 lines=1"}, {"..a.b named:c binding=0 1:18"}},
      {"from __future__ import annotations\n", {}, {}},
      {"from m import *\n", {}, {"m star 1:14"}},
      // One symbol per line, each ending at the closing parenthesis.
      {"from m import (\n    a,\n    b as c,\n)\n",
       {"a import 0x80 2:4..4:1 lines=3", "c import 0x80 3:9..4:1 lines=2"},
       {"m named:a binding=0 2:4", "m named:b binding=1 3:4"}},
      // In a multi-line import each symbol ends at its own alias.
      {"import a, \\\n    b\n", {"a import 0x80 1:7..1:8 lines=1", "b import 0x80 2:4..2:5 lines=1"},
       {"a namespace binding=0 1:7", "b namespace binding=1 2:4"}},
      // Explicit re-exports.
      {"import x as x\n", {"x import 0x480 export=x 1:12..1:13 lines=1"}, {"x namespace binding=0 1:7"}},
      {"from m import y as y\n", {"y import 0x480 export=y 1:19..1:20 lines=1"}, {"m named:y binding=0 1:14"}},
      {"import x  # noqa: F401\n", {"x import 0x480 export=x 1:7..1:8 lines=1"}, {"x namespace binding=0 1:7"}},
      {"import x  # noqa:E501,f401\n", {"x import 0x480 export=x 1:7..1:8 lines=1"}, {"x namespace binding=0 1:7"}},
      {"import x  # noqa: E501\n", {"x import 0x80 1:7..1:8 lines=1"}, {"x namespace binding=0 1:7"}},
      {"import x  # NOQA\n", {"x import 0x480 export=x 1:7..1:8 lines=1"}, {"x namespace binding=0 1:7"}},
      {"import x  # Noqa\n", {"x import 0x80 1:7..1:8 lines=1"}, {"x namespace binding=0 1:7"}},
      {"import x  # noqa F401 anyway\n", {"x import 0x480 export=x 1:7..1:8 lines=1"}, {"x namespace binding=0 1:7"}},
      {"import x  # noqa: F4011\n", {"x import 0x80 1:7..1:8 lines=1"}, {"x namespace binding=0 1:7"}},
      // The mark is read on the alias's own line.
      {"from m import (\n    a,  # noqa\n    b,\n)\n",
       {"a import 0x480 export=a 2:4..4:1 lines=3", "b import 0x80 3:4..4:1 lines=2"},
       {"m named:a binding=0 2:4", "m named:b binding=1 3:4"}},
      // Imports in a function belong to it.
      {"def f():\n    import os\n",
       {"f function 0x80 export=f 1:4..2:13 lines=2", "os import 0 2:11..2:13 lines=1"},
       {"os namespace binding=1 2:11"}},
  };
  for (const ImportCase& c : cases) {
    FileAnalysis a = analyze(c.text);
    EXPECT_EQ(dump_all(a.symbols), c.symbols) << c.text;
    EXPECT_EQ(dump_all(a.imports), c.imports) << c.text;
  }
}

struct UseCase {
  const char* text;
  std::vector<std::string> uses;
  bool dynamic = false;
};

TEST_F(PyCollector, NameUses) {
  const UseCase cases[] = {
      {"print(x)\n", {"print I 1:0", "x I 1:6"}},
      // Attributes: the attribute (at its name) first, then the value.
      {"a.b.c\n", {"c M 1:4", "b M 1:2", "a I 1:0"}},
      {"self.x = 1\n", {"x M 1:5", "self I 1:0"}},
      {"del a.b, c\n", {"b M 1:6", "a I 1:4"}},
      {"x += y\n", {"y I 1:5", "x I 1:0"}},
      {"(n := 1)\n", {}},
      // String keys are member reads and string names.
      {"d['key']\n", {"key M 1:2", "d I 1:0", "key S 0:0"}},
      {"d['not an id']\n", {"not an id M 1:2", "d I 1:0"}},
      {"obj.items[k]\n", {"items M 1:4", "obj I 1:0", "k I 1:10"}, true},
      {"d[k]\n", {"d I 1:0", "k I 1:2"}},
      {"a.b[0]\na.b[1:2]\n", {"b M 1:2", "a I 1:0"}},
      // A name read again the same way by the same owner is one use, at its first place.
      {"x.x(x)\nx\n", {"x M 1:2", "x I 1:0"}},
      {"a.b[-1]\n", {"b M 1:2", "a I 1:0"}, true},
      {"typing.Dict[str, int]\n", {"Dict M 1:7", "typing I 1:0", "str I 1:12", "int I 1:17"}, true},
      {"getattr(x, 'y')\n", {"getattr I 1:0", "x I 1:8", "y S 0:0"}, true},
      {"importlib.import_module(m)\n", {"import_module M 1:10", "importlib I 1:0", "m I 1:24"}, true},
      {"f(eval)\n", {"f I 1:0", "eval I 1:2"}},
      // Strings that are names are collected once each, after every other use.
      {"x = 'ab'\ny = 'ab'\nz = b'cd'\nw = 'e f'\nv = f'gh'\n", {"ab S 0:0"}},
      {"s = 'a' 'b'\n", {"ab S 0:0"}},
      {"s = '\\x61'\n", {"a S 0:0"}},
      {"a = r'ab'\nb = '''cd'''\nc = '' \"ef\"\nd = 'g\\'h'\ne = \"\"\"i'j\"\"\"\nf = U'k'\n",
       {"ab S 0:0", "cd S 0:0", "ef S 0:0", "k S 0:0"}},
      // Parameters: annotations, then defaults; names are neither declared nor used.
      {"def f(a: A = d, *b: B, c: 'C.D' = e, **k: K) -> R: pass\n",
       {"A I in=0 1:9", "d I in=0 1:13", "B I in=0 1:20", "D M in=0 1:29", "C I in=0 1:27", "e I in=0 1:34",
        "K I in=0 1:42", "R I in=0 1:48"}},
      {"f = lambda a=d: a\n", {"d I 1:13", "a I 1:16"}},
      // String annotations give their names at their places in the file.
      {"def f(x: 'Optional[Foo]'): pass\n", {"Optional I in=0 1:10", "Foo I in=0 1:19"}},
      {"x: 'a.b.C' = 1\n", {"C M 1:8", "b M 1:6", "a I 1:4"}},
      {"x: List['Foo']\n", {"Foo M 1:8", "List I 1:3", "Foo I 1:9"}},
      {"x: 'not valid (' = 1\n", {}},
      // Outside an annotation a string is only a string name.
      {"cast('Foo', y)\n", {"cast I 1:0", "y I 1:12", "Foo S 0:0"}},
      {"class C(Base, metaclass=M): pass\n", {"Base I in=0 1:8", "M I in=0 1:24"}},
      {"match v:\n    case P(x=Q.R): pass\n", {"v I 1:6", "P I 2:9", "R M 2:15", "Q I 2:13"}},
  };
  for (const UseCase& c : cases) {
    FileAnalysis a = analyze(c.text);
    EXPECT_FALSE(a.unparsed) << c.text;
    EXPECT_EQ(dump_all(a.uses), c.uses) << c.text;
    EXPECT_EQ(a.dynamic, c.dynamic) << c.text;
  }
}

TEST_F(PyCollector, UsesBelongToTheNearestOwner) {
  const char* text =
      "@deco(a)\n"                    // 1: the decorator's uses stay outside
      "def top(p=b):\n"               // 2: the default belongs to top
      "    def inner():\n"            // 3: no owner of its own
      "        return c\n"            // 4
      "    return inner\n"            // 5
      "class K:\n"                    // 6
      "    x = d\n"                   // 7: owned by the class
      "    def m(self):\n"            // 8
      "        return self.e\n"       // 9
      "f(top)\n";                     // 10
  FileAnalysis a = analyze(text);
  EXPECT_EQ(dump_all(a.symbols),
            (std::vector<std::string>{"top function 0x84 export=top 2:4..5:16 lines=4",
                                      "inner function 0 3:8..4:16 lines=2", "K class 0x80 export=K 6:6..9:21 lines=4",
                                      "x property 0x8 parent=2 7:4..7:9 lines=1",
                                      "m method 0x8 parent=2 8:8..9:21 lines=2"}));
  EXPECT_EQ(dump_all(a.uses),
            (std::vector<std::string>{"deco I 1:1", "a I 1:6", "b I in=0 2:10", "c I in=0 4:15", "inner I in=0 5:11",
                                      "d I in=2 7:8", "e M in=4 9:20", "self I in=4 9:15", "f I 10:0",
                                      "top I 10:2"}));
}

TEST_F(PyCollector, MembersOwnTheirUsesOnlyWhenTheirClassDoes) {
  struct Case {
    const char* text;
    std::vector<std::string> uses;
  };
  const Case cases[] = {
      // A class in a function (0) is no owner, and neither are its methods (2).
      {"def f():\n    class L(Base):\n        def m(self):\n            return h\n",
       {"Base I in=0 2:12", "h I in=0 4:19"}},
      // In a method (1) the same: its uses go to the method.
      {"class A:\n    def m(self):\n        class L:\n            def n(self):\n                return h\n",
       {"h I in=1 5:23"}},
      // A class in a function's class: still the function's.
      {"def f():\n    class A:\n        class B:\n            x = h\n            def m(self): return g\n",
       {"h I in=0 4:16", "g I in=0 5:32"}},
      // A class in a top-level class owns its uses, and so do its members (2).
      {"class A:\n    class B:\n        def m(self):\n            return h\n", {"h I in=2 4:19"}},
  };
  for (const Case& c : cases) EXPECT_EQ(dump_all(analyze(c.text).uses), c.uses) << c.text;
}

TEST_F(PyCollector, ReferenceCountsPerNameAcrossTheFile) {
  const char* text =
      "import os\n"
      "import sys\n"
      "class C:\n"
      "    size = 0\n"
      "    def grow(self):\n"
      "        self.size += 1\n"
      "        return os.sep, size, C\n";
  FileAnalysis a = analyze(text);
  ASSERT_EQ(a.symbols.size(), 5u);
  EXPECT_EQ(a.symbols[0].refs, 1u);  // os: one plain read
  EXPECT_EQ(a.symbols[1].refs, 0u);  // sys: never read
  EXPECT_EQ(a.symbols[2].refs, 1u);  // C: read inside its own body
  EXPECT_EQ(a.symbols[3].refs, 1u);  // size: members count attribute reads only
  EXPECT_EQ(a.symbols[4].refs, 0u);  // grow
}

TEST_F(PyCollector, NoqaKeepsAnImportInsideADefinition) {
  const char* text =
      "def probe():\n"
      "    try:\n"
      "        from PIL import Image  # NOQA\n"
      "    except ImportError:\n"
      "        return False\n"
      "    import json  # noqa: E501\n"
      "    import a as a\n"
      "    return True\n"
      "class C:\n"
      "    import b  # noqa: F401 # kept\n"
      "import os  # noqa: F401\n";
  FileAnalysis a = analyze(text);
  ASSERT_EQ(a.symbols.size(), 7u);
  struct Expect {
    const char* name;
    uint32_t refs;
    bool exported;
  };
  // The mark counts as a use inside a definition and gives no export name;
  // at module level it exports, as before.
  const Expect expect[] = {{"probe", 0, true}, {"Image", 1, false}, {"json", 0, false}, {"a", 0, false},
                           {"C", 0, true},     {"b", 1, false},     {"os", 0, true}};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(a.symbols[i].name, expect[i].name);
    EXPECT_EQ(a.symbols[i].refs, expect[i].refs) << expect[i].name;
    EXPECT_EQ(a.symbols[i].export_name.has_value(), expect[i].exported) << expect[i].name;
  }
}

TEST_F(PyCollector, UnparsedAndEmptyFiles) {
  for (const char* bad : {"def f(:\n", "print 'python 2'\n", "f() = 1\n", "x = (\n", "\tif x:\n  pass\n"}) {
    FileAnalysis a = analyze(bad);
    EXPECT_TRUE(a.unparsed) << bad;
    EXPECT_TRUE(a.symbols.empty() && a.imports.empty() && a.uses.empty());
    EXPECT_FALSE(a.dynamic);
  }
  FileAnalysis empty = analyze("");
  EXPECT_FALSE(empty.unparsed);
  EXPECT_TRUE(empty.symbols.empty() && empty.imports.empty() && empty.uses.empty());
}

TEST_F(PyCollector, DeepInputNeitherCrashesNorLosesReads) {
  // A long operator chain is a deep tree: the walk does not recurse.
  std::string chain = "a = 0\nx = a";
  for (int i = 0; i < 100000; ++i) chain += " + a";
  chain += "\n";
  FileAnalysis a = analyze(chain);
  if (!a.unparsed) {
    ASSERT_EQ(a.symbols.size(), 2u);
    EXPECT_EQ(a.symbols[0].refs, 100001u);
  }
  // Nesting past the parser's limits is a syntax error.
  EXPECT_TRUE(analyze(std::string(100000, '(') + std::string(100000, ')')).unparsed);
  std::string indents;
  for (int i = 0; i < 1000; ++i) indents.append(static_cast<size_t>(i), ' ').append("if x:\n");
  indents.append(1000, ' ').append("pass\n");
  EXPECT_TRUE(analyze(indents).unparsed);
}

}  // namespace
}  // namespace vrn
