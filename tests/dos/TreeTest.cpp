// The red-black tree of the MS-DOS runtime (dos/runtime/tree.cpp), linked into
// this program in place of the system library's: std::multimap here runs on
// it. The note queue's own use (a hint in front of the equal keys, the first
// entry taken off) and plain inserts and erases anywhere, each step checked
// against a sorted list and for the tree's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

using Queue = std::multimap<std::uint64_t, int>;
using Node = std::_Rb_tree_node_base;

// The header node behind end(): its parent is the root.
const Node* Header(const Queue& queue) {
  auto end = queue.end();
  return *reinterpret_cast<const Node* const*>(&end);
}

// The black nodes on every path down from the node, or -1 when the rules break:
// a red node with a red child, unequal counts, or a child whose parent link is wrong.
int BlackHeight(const Node* node) {
  if (node == nullptr) return 1;
  for (const Node* child : {node->_M_left, node->_M_right}) {
    if (child == nullptr) continue;
    if (child->_M_parent != node) return -1;
    if (node->_M_color == std::_S_red && child->_M_color == std::_S_red) return -1;
  }
  int left = BlackHeight(node->_M_left), right = BlackHeight(node->_M_right);
  if (left < 0 || left != right) return -1;
  return left + (node->_M_color == std::_S_black ? 1 : 0);
}

void ExpectSound(const Queue& queue, const std::vector<std::pair<std::uint64_t, int>>& expected) {
  ASSERT_EQ(queue.size(), expected.size());
  auto same = [](const auto& a, const auto& b) { return a.first == b.first && a.second == b.second; };
  ASSERT_TRUE(std::equal(queue.begin(), queue.end(), expected.begin(), expected.end(), same));
  ASSERT_TRUE(std::equal(queue.rbegin(), queue.rend(), expected.rbegin(), expected.rend(), same));
  const Node* header = Header(queue);
  const Node* root = header->_M_parent;
  if (root == nullptr) {
    ASSERT_EQ(header->_M_left, header);
    ASSERT_EQ(header->_M_right, header);
    return;
  }
  ASSERT_EQ(root->_M_parent, header);
  ASSERT_EQ(root->_M_color, std::_S_black);
  ASSERT_GT(BlackHeight(root), 0);
  const Node* leftmost = root;
  while (leftmost->_M_left != nullptr) leftmost = leftmost->_M_left;
  const Node* rightmost = root;
  while (rightmost->_M_right != nullptr) rightmost = rightmost->_M_right;
  ASSERT_EQ(header->_M_left, leftmost);
  ASSERT_EQ(header->_M_right, rightmost);
}

TEST(DosRuntimeTree, NoteQueueUseKeepsOrderAndRules) {
  std::mt19937 random(28);
  Queue queue;
  std::vector<std::pair<std::uint64_t, int>> expected;
  std::uint64_t now = 0;
  for (int step = 0; step < 20000; ++step) {
    if (random() % 3 != 0 || expected.empty()) {
      std::uint64_t due = now + random() % 8;  // many equal times
      auto equal = queue.lower_bound(due);
      bool head = equal == queue.begin() && equal != queue.end() && equal->first == due;
      queue.emplace_hint(head ? std::next(equal) : equal, due, step);
      auto place = std::lower_bound(expected.begin(), expected.end(), due,
                                    [](const auto& entry, std::uint64_t time) { return entry.first < time; });
      if (head) ++place;
      expected.insert(place, {due, step});
    } else {
      now = queue.begin()->first;
      queue.erase(queue.begin());
      expected.erase(expected.begin());
    }
    if (step % 97 == 0) ExpectSound(queue, expected);
  }
  ExpectSound(queue, expected);
}

TEST(DosRuntimeTree, InsertsAndErasesAnywhereKeepOrderAndRules) {
  std::mt19937 random(2028);
  Queue queue;
  std::vector<std::pair<std::uint64_t, int>> expected;
  for (int step = 0; step < 20000; ++step) {
    if (random() % 5 < 3 || expected.empty()) {
      std::uint64_t key = random() % 500;
      queue.emplace(key, step);  // behind its equals
      auto place = std::upper_bound(expected.begin(), expected.end(), key,
                                    [](std::uint64_t time, const auto& entry) { return time < entry.first; });
      expected.insert(place, {key, step});
    } else {
      std::size_t at = random() % expected.size();
      queue.erase(std::next(queue.begin(), static_cast<std::ptrdiff_t>(at)));
      expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (step % 97 == 0) ExpectSound(queue, expected);
  }
  while (!expected.empty()) {  // emptied down to the header alone
    queue.erase(std::prev(queue.end()));
    expected.pop_back();
    ExpectSound(queue, expected);
  }
}

}  // namespace
