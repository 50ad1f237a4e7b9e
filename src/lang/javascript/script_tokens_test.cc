#include "lang/javascript/script_tokens.h"

#include <gtest/gtest.h>

namespace vrn {
namespace {

TEST(ScriptFileTokens, KeepsSourcePathsOfCommands) {
  using List = std::vector<std::string>;
  struct Case {
    std::string_view command;
    List tokens;
  } cases[] = {
      {"node src/cli.ts --watch", {"src/cli.ts"}},
      {"tsx ./scripts/seed.ts && vite", {"./scripts/seed.ts"}},
      {"node --require ./setup.js server.js", {"./setup.js", "server.js"}},
      {"a.js;b.mjs|c.cjs&d.tsx", {"a.js", "b.mjs", "c.cjs", "d.tsx"}},
      // Quotes are kept, so a quoted path ends in a quote and is dropped.
      {"node \"src/x.ts\" 'y.js'", {}},
      {"--loader=x.js -r y.js", {"y.js"}},
      {"vite build", {}},
      {"node\u3000a.ts\u00A0b.py", {"a.ts", "b.py"}},
      {"cp a.json b.css", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(script_file_tokens(c.command), c.tokens) << c.command;
}

}  // namespace
}  // namespace vrn
