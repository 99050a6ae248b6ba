// The red-black tree behind std::map and std::multimap (the converter's note
// queue): the functions the C++ library's headers leave to the compiled
// library, over the node links and colours <bits/stl_tree.h> lays out. The
// tree keeps a header node: its parent is the root, its left the leftmost
// node, its right the rightmost; the root's parent is the header, which is
// red, so that it can be told from the root. Nothing here is MS-DOS's own: the
// tests link this file into a Linux program, where it stands in for the
// system's library (tests/dos/TreeTest.cpp).
#include <map>

namespace {

using node = std::_Rb_tree_node_base;
constexpr std::_Rb_tree_color red = std::_S_red;
constexpr std::_Rb_tree_color black = std::_S_black;

bool is_black(const node* n) { return n == nullptr || n->_M_color == black; }

node* leftmost_of(node* n) {
  while (n->_M_left != nullptr) n = n->_M_left;
  return n;
}

node* rightmost_of(node* n) {
  while (n->_M_right != nullptr) n = n->_M_right;
  return n;
}

// Puts `to` (which may be null) where `from` hangs in the tree.
void replace_child(node* from, node* to, node*& root) {
  if (from == root) {
    root = to;
  } else if (from == from->_M_parent->_M_left) {
    from->_M_parent->_M_left = to;
  } else {
    from->_M_parent->_M_right = to;
  }
  if (to != nullptr) to->_M_parent = from->_M_parent;
}

// The two sides of a node, so that each step of the balancing is written once
// for a node on the left and mirrored by swapping the sides.
using side = node* node::*;
constexpr side left_link = &node::_M_left;
constexpr side right_link = &node::_M_right;

// Lifts x's child on side `up` into x's place; x becomes its child on the
// other side (rotating left lifts the right child: lift(x, right_link, left_link)).
void lift(node* x, side up, side down, node*& root) {
  node* y = x->*up;
  x->*up = y->*down;
  if (y->*down != nullptr) (y->*down)->_M_parent = x;
  replace_child(x, y, root);
  y->*down = x;
  x->_M_parent = y;
}

}  // namespace

namespace std {

_Rb_tree_node_base* _Rb_tree_increment(_Rb_tree_node_base* x) noexcept {
  if (x->_M_right != nullptr) return leftmost_of(x->_M_right);
  node* parent = x->_M_parent;
  while (x == parent->_M_right) {
    x = parent;
    parent = parent->_M_parent;
  }
  // Climbing from the rightmost node ends at the header; when the root is the
  // rightmost, the climb passes the header and comes back to it.
  return x->_M_right != parent ? parent : x;
}

const _Rb_tree_node_base* _Rb_tree_increment(const _Rb_tree_node_base* x) noexcept {
  return _Rb_tree_increment(const_cast<_Rb_tree_node_base*>(x));
}

_Rb_tree_node_base* _Rb_tree_decrement(_Rb_tree_node_base* x) noexcept {
  if (x->_M_color == red && x->_M_parent->_M_parent == x) return x->_M_right;  // the header: the last node
  if (x->_M_left != nullptr) return rightmost_of(x->_M_left);
  node* parent = x->_M_parent;
  while (x == parent->_M_left) {
    x = parent;
    parent = parent->_M_parent;
  }
  return parent;
}

const _Rb_tree_node_base* _Rb_tree_decrement(const _Rb_tree_node_base* x) noexcept {
  return _Rb_tree_decrement(const_cast<_Rb_tree_node_base*>(x));
}

void _Rb_tree_insert_and_rebalance(const bool insert_left, _Rb_tree_node_base* x, _Rb_tree_node_base* p,
                                   _Rb_tree_node_base& header) noexcept {
  node*& root = header._M_parent;
  x->_M_parent = p;
  x->_M_left = nullptr;
  x->_M_right = nullptr;
  x->_M_color = red;
  if (insert_left) {
    p->_M_left = x;  // the header's left is the leftmost: for an empty tree, x
    if (p == &header) {
      header._M_parent = x;
      header._M_right = x;
    } else if (p == header._M_left) {
      header._M_left = x;
    }
  } else {
    p->_M_right = x;
    if (p == header._M_right) header._M_right = x;
  }
  while (x != root && x->_M_parent->_M_color == red) {
    node* grandparent = x->_M_parent->_M_parent;
    // inner: the side x's parent hangs on; outer: the uncle's.
    const bool on_left = x->_M_parent == grandparent->_M_left;
    const side inner = on_left ? left_link : right_link;
    const side outer = on_left ? right_link : left_link;
    node* uncle = grandparent->*outer;
    if (!is_black(uncle)) {
      x->_M_parent->_M_color = black;
      uncle->_M_color = black;
      grandparent->_M_color = red;
      x = grandparent;
    } else {
      if (x == x->_M_parent->*outer) {
        x = x->_M_parent;
        lift(x, outer, inner, root);
      }
      x->_M_parent->_M_color = black;
      grandparent->_M_color = red;
      lift(grandparent, inner, outer, root);
    }
  }
  root->_M_color = black;
}

_Rb_tree_node_base* _Rb_tree_rebalance_for_erase(_Rb_tree_node_base* z, _Rb_tree_node_base& header) noexcept {
  node*& root = header._M_parent;
  // The header's ends move first, while z still hangs in the tree.
  if (header._M_left == z) header._M_left = z->_M_right != nullptr ? leftmost_of(z->_M_right) : z->_M_parent;
  if (header._M_right == z) header._M_right = z->_M_left != nullptr ? rightmost_of(z->_M_left) : z->_M_parent;

  node* x;                // what takes the place of the node that leaves its place
  node* x_parent;         // x's parent (x may be null)
  std::_Rb_tree_color gone;  // the colour that leaves its place
  if (z->_M_left == nullptr || z->_M_right == nullptr) {
    x = z->_M_left != nullptr ? z->_M_left : z->_M_right;
    x_parent = z->_M_parent;
    gone = z->_M_color;
    replace_child(z, x, root);
  } else {
    node* y = leftmost_of(z->_M_right);  // z's successor takes z's place and colour
    gone = y->_M_color;
    x = y->_M_right;
    if (y->_M_parent == z) {
      x_parent = y;
    } else {
      x_parent = y->_M_parent;
      replace_child(y, x, root);
      y->_M_right = z->_M_right;
      y->_M_right->_M_parent = y;
    }
    replace_child(z, y, root);
    y->_M_left = z->_M_left;
    y->_M_left->_M_parent = y;
    y->_M_color = z->_M_color;
  }
  if (root == nullptr) {
    header._M_left = &header;
    header._M_right = &header;
  }
  if (gone == red) return z;

  while (x != root && is_black(x)) {
    // inner: the side x hangs on (x may be null); outer: its sibling's.
    const bool on_left = x == x_parent->_M_left;
    const side inner = on_left ? left_link : right_link;
    const side outer = on_left ? right_link : left_link;
    node* w = x_parent->*outer;
    if (w->_M_color == red) {
      w->_M_color = black;
      x_parent->_M_color = red;
      lift(x_parent, outer, inner, root);
      w = x_parent->*outer;
    }
    if (is_black(w->_M_left) && is_black(w->_M_right)) {
      w->_M_color = red;
      x = x_parent;
      x_parent = x_parent->_M_parent;
    } else {
      if (is_black(w->*outer)) {
        (w->*inner)->_M_color = black;
        w->_M_color = red;
        lift(w, inner, outer, root);
        w = x_parent->*outer;
      }
      w->_M_color = x_parent->_M_color;
      x_parent->_M_color = black;
      if (w->*outer != nullptr) (w->*outer)->_M_color = black;
      lift(x_parent, outer, inner, root);
      break;
    }
  }
  if (x != nullptr) x->_M_color = black;
  return z;
}

}  // namespace std
