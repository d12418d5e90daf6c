"""Unit tests of check_layering.py on small trees made for each case."""
import os
import tempfile
import unittest

import check_layering

LAYERS = ["low", "mid", "top"]


class LayeringCheck(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name

    def tearDown(self):
        self.folder.cleanup()

    def write(self, path, text=""):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def check(self, declarations):
        lines = [f"layer {layer}" for layer in LAYERS] + declarations
        self.write("components.txt", "\n".join(lines) + "\n")
        layers, components, vocabulary = check_layering.read_declarations(os.path.join(self.root, "components.txt"))
        return (check_layering.check_declarations(layers, components)
                + check_layering.check_includes(self.root, layers, components, vocabulary))

    def test_declared_includes_of_lower_and_same_layer_pass(self):
        self.write("low/a/a.h")
        self.write("low/b/b.cpp", '#include "low/a/a.h"\n#include "b.h"\n#include <vector>\n#include "gtest/gtest.h"\n')
        self.write("mid/c/tests/c_test.cpp", '#include "low/b/b.h"\n')
        self.assertEqual(self.check(["component low/a", "component low/b low/a", "component mid/c low/b"]), [])

    def test_a_vocabulary_header_may_be_included_from_every_layer(self):
        self.write("low/a/a.cpp", '#include "mid/c/codes.h"\n#include "mid/c/c.h"\n')
        problems = self.check(["component low/a", "component mid/c", "vocabulary mid/c/codes.h"])
        self.assertEqual(problems, ['low/a/a.cpp:2: #include "mid/c/c.h": climbs from layer low to the higher layer mid'])

    def test_include_of_a_higher_layer_climbs(self):
        self.write("low/a/a.cpp", 'int x;\n#include "mid/c/c.h"\n')
        problems = self.check(["component low/a", "component mid/c"])
        self.assertEqual(problems, ['low/a/a.cpp:2: #include "mid/c/c.h": climbs from layer low to the higher layer mid'])

    def test_tests_and_benchmarks_are_checked_against_their_component(self):
        self.write("low/a/tests/a_test.cpp", '#include "low/b/b.h"\n')
        self.write("low/a/bench/a_bench.cpp", '#include "low/b/b.h"\n')
        problems = self.check(["component low/a", "component low/b"])
        self.assertEqual(len(problems), 2)
        self.assertTrue(all(p.endswith("low/a does not declare low/b") for p in problems))

    def test_a_declaration_does_not_pass_on(self):
        self.write("low/c/c.cpp", '#include "low/a/a.h"\n')
        problems = self.check(["component low/a", "component low/b low/a", "component low/c low/b"])
        self.assertEqual(problems, ['low/c/c.cpp:1: #include "low/a/a.h": low/c does not declare low/a'])

    def test_relative_include_belongs_to_the_folder_beside(self):
        self.write("low/a/x/inner.h")
        self.write("low/a/a.cpp", '#include "x/inner.h"\n')
        self.write("low/b/b.cpp", '#include "../a/a.h"\n')
        problems = self.check(["component low/a", "component low/b"])
        self.assertEqual(problems, ['low/b/b.cpp:1: #include "../a/a.h": low/b does not declare low/a'])

    def test_unsplit_layer_folder_is_checked_by_layer_only(self):
        self.write("mid/anything/x.cpp", '#include "low/a/a.h"\n#include "top/t.h"\n')
        problems = self.check(["component low/a", "folder mid", "folder top"])
        self.assertEqual(problems, ['mid/anything/x.cpp:2: #include "top/t.h": climbs from layer mid to the higher layer top'])

    def test_component_split_out_of_an_unsplit_layer_declares_the_rest_of_it(self):
        self.write("mid/rest/r.h")
        self.write("mid/c/c.cpp", '#include "mid/rest/r.h"\n')
        self.write("mid/rest/r.cpp", '#include "mid/c/c.h"\n')
        self.assertEqual(self.check(["folder mid", "component mid/c mid"]), [])
        problems = self.check(["folder mid", "component mid/c"])
        self.assertEqual(problems, ['mid/c/c.cpp:1: #include "mid/rest/r.h": mid/c does not declare mid'])

    def test_component_cycle_fails(self):
        problems = self.check(["component low/a low/b", "component low/b low/c", "component low/c low/a"])
        self.assertEqual(problems, ["component cycle: low/a -> low/b -> low/c -> low/a"])

    def test_declaration_of_a_higher_layer_fails_and_shows_the_layer_cycle(self):
        problems = self.check(["component low/a mid/c", "component mid/c low/a"])
        self.assertIn("low/a: declares mid/c, of the higher layer mid", problems)
        self.assertIn("component cycle: low/a -> mid/c -> low/a", problems)
        self.assertIn("layer cycle: low -> mid -> low", problems)

    def test_unknown_declared_component_fails(self):
        self.assertEqual(self.check(["component low/a low/gone"]), ["low/a: declares low/gone, which is no component"])

    def test_commented_out_include_is_no_include(self):
        self.write("low/a/a.cpp", '// #include "mid/c/c.h"\n')
        self.assertEqual(self.check(["component low/a", "component mid/c"]), [])


if __name__ == "__main__":
    unittest.main()
