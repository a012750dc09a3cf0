#!/usr/bin/env python3
"""Which pairs of files unity-clashes.py keeps out of one batch."""

import importlib.util
import os
import tempfile
import unittest
import unittest.mock

spec = importlib.util.spec_from_file_location(
    "unity_clashes", os.path.join(os.path.dirname(os.path.abspath(__file__)), "unity-clashes.py"))
unity_clashes = importlib.util.module_from_spec(spec)
spec.loader.exec_module(unity_clashes)

# (why, first file, second file, the name that clashes or None)
CASES = [
    ("the same constant in two anonymous namespaces",
     "namespace q { namespace { constexpr double kNow = 1; } }",
     "namespace q { namespace {\nconstexpr double kNow = 2;\n} }", "kNow"),
    ("a function of the same name with other parameters: a silent overload",
     "namespace { std::string decode(std::string_view text) { return {}; } }",
     "static int decode(int c) { return c; }", "decode"),
    ("a file-local helper another file calls unqualified, meaning its own header's",
     "namespace { std::string text(const char* v) { return v; } }",
     "#include \"Other.h\"\nvoid Parser::run() { auto s = text(value_); }", "text"),
    ("a const variable at namespace scope is the file's own",
     "namespace q { const std::string kPath = \"/a\"; }",
     "namespace q { TEST(A, B) { EXPECT_EQ(kPath, \"/b\"); } }", "kPath"),
    ("a class defined in two files",
     "namespace q { class StoreTest : public ::testing::Test {}; }",
     "namespace q { struct StoreTest { int x; }; }", "StoreTest"),
    ("a macro left defined is seen by every later file",
     "#define EXPECT_ROW(r) EXPECT_TRUE(r.ok)\nTEST(A, B) {}",
     "TEST(C, D) { row.EXPECT_ROW; }", "EXPECT_ROW"),
    ("an enumerator of an unscoped enum",
     "namespace { enum Step { kFirst, kSecond = 2 }; }",
     "namespace { int kSecond = 3; }", "kSecond"),
    ("the same macro call at namespace scope",
     "#include <QQmlExtensionPlugin>\nQ_IMPORT_QML_PLUGIN(QuillmerePlugin)\nTEST(A, B) {}",
     "Q_IMPORT_QML_PLUGIN(QuillmerePlugin)\nnamespace q { TEST(C, D) {} }", "Q_IMPORT_QML_PLUGIN(QuillmerePlugin)"),
    ("one alias name for two types",
     "namespace q { using Row = sql::Row; }",
     "namespace q { using Row = imap::Row; }", "Row"),
    ("an alias over a name the other file uses for a class its header declares",
     "namespace q { namespace { using Settings = Discovery::Settings; } }",
     "#include \"Settings.h\"\nnamespace q { namespace { TEST(A, B) { Settings::open(); } } }", "Settings"),
    ("an alias both files give the same meaning, one using it",
     "namespace q { namespace { using Step = Flow::Step; } }",
     "namespace q { namespace { using Step = Flow::Step; TEST(A, B) { Step s{}; } } }", None),
    ("a definition after a macro call without a semicolon",
     "Q_DECLARE_METATYPE(q::Item)\nnamespace { int helper() { return 1; } }",
     "namespace { int helper() { return 2; } }", "helper"),
    ("the same using-declaration in two files names one thing",
     "namespace q { namespace { using testing::Dovecot; using JSON = nlohmann::json; } }",
     "namespace q { namespace { using testing::Dovecot; using JSON = nlohmann::json; } }", None),
    ("overloads of a library function declared in headers",
     "namespace q { void to_json(JSON& json, const Address& a) { json = a.email; } }",
     "namespace q { void to_json(JSON& json, const Account& a) { json = a.id; } }", None),
    ("a local variable, a member, a qualified name or a text of that name",
     "namespace { std::string text(const char* v) { return v; } }",
     "void f(const Row& row) { std::string text = row.text; auto t = Q::text(1); log(\"text\"); // text\n}", None),
    ("a macro the file undefines",
     "#define ROW(r) r.ok\nTEST(A, B) { ROW(x); }\n#undef ROW",
     "TEST(C, D) { EXPECT_TRUE(ROW); }", None),
    ("tests and their local names",
     "namespace { TEST(A, B) { int count = 1; EXPECT_EQ(count, 1); } }",
     "namespace { TEST(A, C) { int count = 2; EXPECT_EQ(count, 2); } }", None),
    ("other calls of one macro",
     "Q_DECLARE_METATYPE(q::Row)\nTEST(A, B) {}", "Q_DECLARE_METATYPE(q::Item)\nTEST(A, C) {}", None),
    ("members defined outside their class",
     "void Store::open() {}\nint Store::count() const { return 1; }",
     "void Outbox::open() {}\nint Outbox::count() const { return 2; }", None),
    ("names inside strings and raw strings",
     "namespace { const char* kQuery = R\"(SELECT helper FROM t)\"; }",
     "namespace { int helper() { return 1; } }\nconst char* s = \"kQuery\";", None),
]


class ClashTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.count = 0

    def tearDown(self):
        self.folder.cleanup()

    def file(self, name, text):
        path = os.path.join(self.folder.name, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def source(self, text):
        self.count += 1
        return self.file(f"File{self.count}.cpp", text)

    def test_pairs(self):
        for why, first, second, expected in CASES:
            with self.subTest(why):
                a = unity_clashes.Source(self.source(first))
                b = unity_clashes.Source(self.source(second))
                found = unity_clashes.clash(a, b)
                self.assertEqual(found[0] if found else None, expected)
                found = unity_clashes.clash(b, a)
                self.assertEqual(found[0] if found else None, expected, "in the other order")

    def test_a_name_a_header_of_the_other_file_declares(self):
        self.file("engine/OAuth.h",
                  "#pragma once\nnamespace q {\nclass Settings;\nstruct OAuth { static OAuth from(const Settings&); };\n}")
        self.file("Both.h", "#pragma once\nnamespace q { std::string joined(); }")
        project = unity_clashes.Project(self.folder.name)
        services = project.source(self.source(
            "#include \"Both.h\"\nnamespace q { namespace { using Settings = Discovery::Settings; "
            "std::string joined(int) { return {}; } } }"))
        engine = project.source(self.source("#include \"engine/OAuth.h\"\n#include \"Both.h\"\nvoid q::Engine::start() {}"))
        found = unity_clashes.clash(services, engine, project)
        self.assertEqual(found[0], "Settings")
        self.assertTrue(found[3].endswith("OAuth.h"))
        # A header both include was seen by each file alone already.
        self.assertIsNone(unity_clashes.clash(services, project.source(self.source("#include \"Both.h\"")), project))

    def test_layout_moves_a_clashing_file_to_the_next_batch_without_a_clash_or_keeps_it_alone(self):
        a = self.source("namespace { int kNow = 1; }")
        b = self.source("namespace { int kNow = 2; }")
        c = self.source("namespace { int other = 3; }")
        d = self.source("namespace { int kNow = 4; }")
        e = self.source("namespace { int kNow = 5; }")
        # Three batches: a, b, c and d hash to the first, e to the last.
        manifest = self.file("manifest.txt", f"T\t0\t3\t{c}\nT\t0\t3\t{b}\nT\t0\t3\t{a}\nT\t0\t3\t{d}\nT\t2\t3\t{e}\n")
        out = os.path.join(self.folder.name, "layout.txt")
        unity_clashes.layout(manifest, out, self.folder.name)
        with open(out, encoding="utf-8") as f:
            placed = {path: batch for _, batch, path, _ in (line.rstrip("\n").split("\t") for line in f)}
        self.assertEqual(placed, {a: "batch0", b: "batch1", c: "batch0", d: "batch2", e: "alone"})

    def test_check_fails_naming_both_files_and_marks_the_layout_stale(self):
        a = self.source("namespace { int decode(int c) { return c; } }")
        b = self.source("namespace { int decode(char c) { return c; } }")
        batches = self.file("T.batches", f"batch0\t{a}\nbatch0\t{b}\n")
        stamp = os.path.join(self.folder.name, "T.checked")
        stale = os.path.join(self.folder.name, "stale.txt")
        with open(os.devnull, "w") as quiet, unittest.mock.patch("sys.stderr", quiet):
            self.assertEqual(unity_clashes.check(batches, stamp, stale, self.folder.name), 1)
        self.assertFalse(os.path.exists(stamp))
        with open(stale, encoding="utf-8") as f:
            text = f.read()
        self.assertIn(a, text)
        self.assertIn(b, text)
        self.assertIn("`decode`", text)


if __name__ == "__main__":
    unittest.main()
