// The shell's files include one another in layers: no unit (a header and its
// source) reaches itself again through its includes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
using Graph = std::map<std::string, std::set<std::string>>;

// A unit is a file's path below the shell folder without its extension.
std::string unitOf(const fs::path &file, const fs::path &shell)
{
    // Both app/Foo.h and app/Foo.cpp become "app/Foo", so a header and its source share one node.
    return fs::relative(file, shell).replace_extension().generic_string();
}

// Reads the include lines as plain text without preprocessing, so an include inside an inactive
// #if counts too.
Graph includeGraph(const fs::path &src)
{
    const fs::path shell = src / "shell";
    // Only quoted includes match; group 1 is the path between the quotes. Angle-bracket includes
    // are ignored.
    const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    Graph graph;
    for (const auto &entry : fs::recursive_directory_iterator(shell)) {
        const fs::path file = entry.path();
        if (file.extension() != ".h" && file.extension() != ".cpp")
            continue;
        const std::string unit = unitOf(file, shell);
        // Creates the node even if the unit includes nothing, and lets the second file of a unit
        // add to the same set.
        auto &edges = graph[unit];
        std::ifstream in(file);
        std::string line;
        std::smatch m;
        while (std::getline(in, line)) {
            if (!std::regex_search(line, m, include))
                continue;
            // The first folder that has the file wins: the including file's own, then shell, then
            // src. A name found in none of them adds no edge.
            for (const fs::path &base : {file.parent_path(), shell, src}) {
                const fs::path target = (base / m[1].str()).lexically_normal();
                if (!fs::exists(target))
                    continue;
                const auto rel = fs::relative(target, shell).generic_string();
                // A relative path starting with ".." lies outside the shell folder, as
                // ../support/X.h does, and is left out. A source including its own header is no
                // edge either.
                if (rel.rfind("..", 0) != 0 && unitOf(target, shell) != unit)
                    edges.insert(unitOf(target, shell));
                break;
            }
        }
    }
    return graph;
}

// The strongly connected groups of more than one unit (Tarjan).
std::vector<std::vector<std::string>> circles(const Graph &graph)
{
    // index is the order of first visit; low is the smallest index known to be reachable through
    // units still on the stack.
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::vector<std::string>> found;
    int next = 0;
    std::function<void(const std::string &)> visit = [&](const std::string &v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        const auto edges = graph.find(v);
        // A unit that is no key of the graph is treated as having no includes.
        for (const std::string &w : edges == graph.end() ? std::set<std::string>{} : edges->second) {
            if (!index.count(w)) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (onStack.count(w)) {
                // A visited unit that has left the stack belongs to a finished group and must not
                // lower low[v].
                low[v] = std::min(low[v], index[w]);
            }
        }
        // Only the first visited unit of a group keeps low equal to index. With A and B including
        // each other, A gets 0 and B gets 1; B's low drops to 0, so B stays stacked until A pops
        // both.
        if (low[v] != index[v])
            return;
        std::vector<std::string> group;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            group.push_back(w);
        } while (w != v);
        // A group of one is no circle, since includeGraph adds no edge from a unit to itself.
        if (group.size() > 1) {
            std::sort(group.begin(), group.end());
            found.push_back(group);
        }
    };
    // One visit reaches only what its unit includes, so each unit not yet seen starts another.
    for (const auto &[unit, edges] : graph) {
        if (!index.count(unit))
            visit(unit);
    }
    return found;
}
} // namespace

TEST(Layers, ShellUnitsIncludeEachOtherInNoCircle)
{
    const Graph graph = includeGraph(fs::path(BRENTOLA_SOURCE_DIR) / "src");
    // An almost empty graph would have no circles and pass for nothing, so a minimum size is
    // required first.
    ASSERT_GT(graph.size(), 100u);
    // The includes are read: the facade includes the settings it forwards.
    ASSERT_TRUE(graph.at("Common").count("Globals"));
    std::string report;
    // All circles are gathered before the check, so one failure lists them together, each as a
    // line like "circle: app/A app/B".
    for (const auto &group : circles(graph)) {
        report += "circle:";
        for (const std::string &unit : group)
            report += ' ' + unit;
        report += '\n';
    }
    EXPECT_TRUE(report.empty()) << report;
}
