/*
 * Turns a parsed ValueTree, from YAML text, JSON text or an in-memory Json value, into framework
 * records, refusing unknown, duplicate or missing keys and wrongly typed values. Mapper walks the
 * tree top-down with one method per record type. record and list push a path step (such as
 * "frameworks", ".name" or "[3]") before visiting a child and pop it afterwards, so fail can put
 * that location in front of the message. The first failure stops the walk and leaves its message
 * in error().
 */
#include "framework/framework_reader.h"

#include <array>
#include <cstdint>
#include <span>

#include "support/value_text.h"
#include "support/value_tree.h"
#include "support/yaml.h"

namespace vrn {

namespace {

using Kind = TreeNode::Kind;

// "expected one of `a`, `b`, `c`", "expected `a` or `b`", "expected `a`".
std::string expected_keys(std::span<const std::string_view> keys) {
  std::string out;
  if (keys.size() > 2) out = "one of ";
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) out += keys.size() == 2 ? " or " : ", ";
    out += '`';
    out += keys[i];
    out += '`';
  }
  return out;
}

constexpr std::array<std::string_view, 1> kFileKeys = {"frameworks"};
// The position of a key here is its field index in each switch below and its bit in the `required`
// mask.
constexpr std::array<std::string_view, 8> kFrameworkKeys = {
    "name", "detect", "variables", "bases", "entry", "directories", "autoImports", "globals"};
constexpr std::array<std::string_view, 3> kDetectKeys = {"configFiles", "dependencies", "packageJsonKeys"};
constexpr std::array<std::string_view, 2> kAutoImportsKeys = {"disabledBy", "directories"};
constexpr std::array<std::string_view, 2> kScopedKeys = {"names", "files"};

constexpr std::string_view kUntaggedGlobals = "data did not match any variant of untagged enum Globals";

// Maps a ValueTree onto the records. YAML and JSON differ in two ways
// only: in YAML every scalar is text where text is expected, and a value
// left out is an empty list or record (a null spelled out is not: it only
// means absent for the two optional keys).
class Mapper {
 public:
  // With `locate` set, fail prefixes the path and appends the node's line and column; without it,
  // the bare message is kept.
  Mapper(const ValueTree& tree, bool yaml, bool locate) : t_(tree), yaml_(yaml), locate_(locate) {}

  const std::string& error() const { return error_; }

  bool file(uint32_t id, FrameworkFile* out) {
    // The mask 0b1 makes `frameworks` required.
    return record(id, "struct FrameworkFile", kFileKeys, 0b1,
                  [&](size_t, uint32_t value) { return framework_list(value, &out->frameworks); });
  }

  bool framework_list(uint32_t id, std::vector<Framework>* out) {
    return list(id, [&](uint32_t item) {
      // The record is added before it is filled, so a failure leaves a partial Framework at the
      // back.
      out->emplace_back();
      return framework(item, &out->back());
    });
  }

 private:
  bool framework(uint32_t id, Framework* f) {
    // Only `name` is required.
    return record(id, "struct Framework", kFrameworkKeys, 0b1, [&](size_t field, uint32_t value) {
      switch (field) {
        case 0:
          return text(value, &f->name);
        case 1:
          return detect(value, &f->detect);
        case 2:
          return variables(value, &f->variables);
        case 3:
          // A written list replaces the default {"."} rather than adding to it.
          f->bases.clear();
          return texts(value, &f->bases);
        case 4:
          return texts(value, &f->entry);
        case 5:
          return texts(value, &f->directories);
        case 6:
          // Any null, written or left out and in JSON too, leaves auto_imports empty.
          if (is_null(value)) return true;
          f->auto_imports.emplace();
          return auto_imports(value, &*f->auto_imports);
        default:
          return list(value, [&](uint32_t item) { return globals(item, &f->globals); });
      }
    });
  }

  bool detect(uint32_t id, Detect* d) {
    return record(id, "struct Detect", kDetectKeys, 0, [&](size_t field, uint32_t value) {
      switch (field) {
        case 0:
          return texts(value, &d->config_files);
        case 1:
          return texts(value, &d->dependencies);
        default:
          return texts(value, &d->package_json_keys);
      }
    });
  }

  bool auto_imports(uint32_t id, AutoImports* a) {
    // The mask 0b10 makes `directories` required and `disabledBy` optional.
    return record(id, "struct AutoImports", kAutoImportsKeys, 0b10, [&](size_t field, uint32_t value) {
      if (field == 1) return texts(value, &a->directories);
      if (is_null(value)) return true;
      a->disabled_by.emplace();
      return text(value, &*a->disabled_by);
    });
  }

  bool scoped(uint32_t id, ScopedGlobals* s) {
    // Both keys are required.
    return record(id, "struct ScopedGlobals", kScopedKeys, 0b11, [&](size_t field, uint32_t value) {
      return texts(value, field == 0 ? &s->names : &s->files);
    });
  }

  // A bare name must be a string as written ("123" quoted, not 123);
  // anything else must read whole as a ScopedGlobals. Neither: one
  // message, whatever went wrong inside.
  bool globals(uint32_t id, std::vector<Globals>* out) {
    const TreeNode& n = t_.node(id);
    if (n.kind == Kind::String) {
      out->emplace_back(n.text);
      return true;
    }
    if (n.kind == Kind::Map) {
      // The inner mapper has its own empty path and has location turned off. Its message is
      // dropped, and the single fixed message is reported at this node's path. A partly read
      // ScopedGlobals never reaches `out`.
      Mapper inner(t_, yaml_, false);
      ScopedGlobals s;
      if (inner.scoped(id, &s)) {
        out->emplace_back(std::move(s));
        return true;
      }
    }
    // In YAML an unquoted 123 is not of String kind, so as an entry of globals it ends up here.
    return fail(id, std::string(kUntaggedGlobals));
  }

  bool variables(uint32_t id, std::map<std::string, std::string>* out) {
    const TreeNode& n = t_.node(id);
    // A value left out in YAML reads as an empty map; a written null, or a JSON null, is a type
    // error.
    if (left_out(id)) return true;
    if (n.kind != Kind::Map) return type_error(id, "a map");
    auto kids = t_.kids(n);
    // The kids alternate between key and value.
    for (size_t i = 0; i + 1 < kids.size(); i += 2) {
      std::string key;
      if (!text(kids[i], &key)) return false;
      // The step is pushed only around the value, so an error in the key itself is reported at the
      // enclosing path.
      std::string step = ".";
      step += clip_value(key);
      path_.push_back(std::move(step));
      std::string value;
      if (!text(kids[i + 1], &value)) return false;
      path_.pop_back();
      (*out)[std::move(key)] = std::move(value);  // a repeated key: the later value
    }
    return true;
  }

  bool texts(uint32_t id, std::vector<std::string>* out) {
    return list(id, [&](uint32_t item) {
      out->emplace_back();
      return text(item, &out->back());
    });
  }

  bool text(uint32_t id, std::string* out) {
    const TreeNode& n = t_.node(id);
    // YAML takes any scalar (number, boolean or null) as its written text; JSON takes only
    // strings.
    bool ok = n.kind == Kind::String || (yaml_ && n.kind != Kind::Sequence && n.kind != Kind::Map);
    if (!ok) return type_error(id, "a string");
    *out = n.text;
    return true;
  }

  bool is_null(uint32_t id) const { return t_.node(id).kind == Kind::Null; }
  // Only a YAML value that was left out counts here; a null that is written out does not.
  bool left_out(uint32_t id) const { return yaml_ && t_.node(id).kind == Kind::Null && t_.node(id).omitted; }

  template <typename Item>
  bool list(uint32_t id, Item&& item) {
    const TreeNode& n = t_.node(id);
    if (left_out(id)) return true;
    if (n.kind != Kind::Sequence) return type_error(id, "a sequence");
    auto kids = t_.kids(n);
    for (size_t i = 0; i < kids.size(); ++i) {
      std::string index = "[";
      index += std::to_string(i);
      index += ']';
      path_.push_back(std::move(index));
      if (!item(kids[i])) return false;
      path_.pop_back();
    }
    return true;
  }

  // Visits the fields of a record in written order; `required` has bit i
  // set for each key i that must occur.
  template <size_t N, typename Field>
  bool record(uint32_t id, std::string_view type_name, const std::array<std::string_view, N>& keys,
              uint32_t required, Field&& field) {
    const TreeNode& n = t_.node(id);
    uint32_t seen = 0;
    if (n.kind == Kind::Map) {
      auto kids = t_.kids(n);
      for (size_t i = 0; i + 1 < kids.size(); i += 2) {
        const TreeNode& k = t_.node(kids[i]);
        // Keys follow the same scalar rule as text.
        bool scalar = k.kind == Kind::String || (yaml_ && k.kind != Kind::Sequence && k.kind != Kind::Map);
        if (!scalar) return type_error(kids[i], "a field identifier");
        size_t index = 0;
        while (index < N && keys[index] != k.text) ++index;
        if (index == N) return fail(kids[i], "unknown field `" + clip_value(k.text) + "`, expected " + expected_keys(keys));
        // The `seen` bits catch a key written twice; with N at most 8, the bits fit in uint32_t.
        if (seen & (1u << index)) return fail(kids[i], "duplicate field `" + k.text + "`");
        seen |= 1u << index;
        // The first step has no dot, which gives paths such as
        // "frameworks[0].detect.configFiles[2]".
        path_.push_back(path_.empty() ? k.text : "." + k.text);
        if (!field(index, kids[i + 1])) return false;
        path_.pop_back();
      }
    } else if (!left_out(id)) {
      return type_error(id, type_name);
    }
    for (size_t i = 0; i < N; ++i) {
      // Missing keys are reported at the record node, in key order, after every written key has
      // been read.
      if ((required & (1u << i)) && !(seen & (1u << i))) {
        return fail(id, "missing field `" + std::string(keys[i]) + "`");
      }
    }
    return true;
  }

  bool type_error(uint32_t id, std::string_view expected) {
    return fail(id, "invalid type: " + describe_node(t_.node(id), yaml_) + ", expected " + std::string(expected));
  }

  bool fail(uint32_t id, std::string message) {
    if (!locate_) {
      error_ = std::move(message);
      return false;
    }
    std::string where;
    for (const std::string& p : path_) where += p;
    // The path and a colon come first, then the message.
    error_ = where.empty() ? std::move(message) : where + ": " + message;
    const TreeNode& n = t_.node(id);
    // A node whose line is 0 gets no position.
    if (n.line > 0) error_ += " at line " + std::to_string(n.line) + " column " + std::to_string(n.column);
    return false;
  }

  const ValueTree& t_;
  bool yaml_;
  bool locate_;
  std::vector<std::string> path_;
  std::string error_;
};

std::optional<FrameworkFile> map_file(const ValueTree& tree, bool yaml, std::string* err) {
  Mapper m(tree, yaml, true);
  FrameworkFile out;
  if (!m.file(tree.root, &out)) {
    *err = m.error();
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<FrameworkFile> read_framework_file_yaml(std::string_view text, std::string* err) {
  ValueTree tree;
  if (!parse_yaml_tree(text, &tree, err)) return std::nullopt;
  // `yaml` true: YAML scalar and left-out rules.
  return map_file(tree, true, err);
}

std::optional<FrameworkFile> read_framework_file_json(std::string_view text, std::string* err) {
  ValueTree tree;
  if (!parse_json_tree(text, &tree, err)) return std::nullopt;
  return map_file(tree, false, err);
}

std::optional<std::vector<Framework>> read_frameworks_value(const Json& value, std::string* err) {
  ValueTree tree;
  if (!json_to_tree(value, &tree, err)) return std::nullopt;
  // The root must be a list of frameworks, not a file record; messages carry no path or position.
  Mapper m(tree, false, false);
  std::vector<Framework> out;
  if (!m.framework_list(tree.root, &out)) {
    *err = m.error();
    return std::nullopt;
  }
  return out;
}

}  // namespace vrn
