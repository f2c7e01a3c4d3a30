// Base structures shared by the graph algorithms: a min-heap of nodes, a node set used as
// a queue or a stack, a hash table from node pairs to arc positions and 1024 node buckets,
// with their exception classes. Each message is the full text "Unite: U_BASE_GRAPHES,
// Methode : <routine>, Message : <text>"; the spacing differs between messages and is part
// of each text, so every raiser passes its own literal.
#pragma once

#include <memory>
#include <stdexcept>

#include "U_TYPE_GRAPHES.h"

namespace pardel {

class E_EXCEPTION_HEAP : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class E_EXCEPTION_PILE_FILE : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class E_EXCEPTION_HASHING : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Binary min-heap of nodes keyed by the caller's array, which may change between calls: a
// caller that lowers a key calls MoveUp for that node. Equal keys never swap.
class T_Heap {
public:
  T_Heap() { ClearHeap(); }

  // Number of nodes in the heap; users that fill Body and Where themselves set it.
  Node HeapCount = 0;

  void ClearHeap();
  // Adds X at the end and sifts it up; a node already in the heap stays where it is.
  void HeapInsert(const TNodeCost& Key, Node X);
  bool HeapIsEmpty() const { return HeapCount == 0; }
  // Removes the node of least key.
  void HeapMin(const TNodeCost& Key, Node& X);
  bool InHeap(Node X) const { return Where[X] > 0; }
  void MoveUp(const TNodeCost& Key, Node X);
  void MoveDown(const TNodeCost& Key, Node X);

  Node LIRE_BODY(Node I) const { return Body[I]; }
  void ECRIRE_BODY(Node I, Node X) { Body[I] = X; }
  Node LIRE_WHERE(Node X) const { return Where[X]; }
  void ECRIRE_WHERE(Node X, Node I) { Where[X] = I; }

private:
  TNodeInfo Body{};  // positions 1..HeapCount, position 1 the minimum
  TNodeInfo Where{}; // position of each node in Body, 0 when absent
};

// A set of nodes on one ring: EnQueue/DeQueue make it a queue, Push/Pop a stack.
class T_PILE_FILE {
public:
  T_PILE_FILE() { Clear(); }

  void Clear();
  bool SetIsEmpty() const { return Card == 0; }
  bool InSet(Node X) const { return Next[X] > 0; }
  Node CardOfSet() const { return Card; }
  Node Front() const;
  Node Rear() const;
  // Both ignore a node that is already a member.
  void EnQueue(Node X);
  void Push(Node X);
  // Remove the front member.
  void DeQueue(Node& X);
  void Pop(Node& X) { DeQueue(X); }

private:
  Node Last = 0;    // the rear member; Next[Last] is the front
  TNodeInfo Next{}; // successor on the ring, 0 for a non-member
  Node Card = 0;
};

// Hash table from (tail, head) pairs to arc positions, with coalesced chaining: home cells
// are 0..99 899, overflow cells are handed out from 99 900 downwards. Every hash reseeds the
// process-wide generator with the tail node.
class T_HashTable {
public:
  T_HashTable();
  T_HashTable(const T_HashTable&) = delete;
  T_HashTable& operator=(const T_HashTable&) = delete;

  void ClearHashTable();
  ArcNum Hash(Node X, Node Y) const;
  // H := the cell holding (X, Y), a free home cell, or the last cell of the chain.
  void HashSearch(Node X, Node Y, ArcNum& H) const;
  bool HashFound(Node X, Node Y, ArcNum H) const;
  // Stores (X, Y, A) at H or at a new overflow cell linked from H.
  void HashCreate(ArcNum H, Node X, Node Y, ArcNum A);

  Node LIRE_XNODE(ArcNum I) const { return (*XNode)[I]; }
  void ECRIRE_XNODE(ArcNum I, Node V) { (*XNode)[I] = V; }
  Node LIRE_YNODE(ArcNum I) const { return (*YNode)[I]; }
  void ECRIRE_YNODE(ArcNum I, Node V) { (*YNode)[I] = V; }
  ArcNum LIRE_ARCPOS(ArcNum I) const { return (*ArcPos)[I]; }
  void ECRIRE_ARCPOS(ArcNum I, ArcNum V) { (*ArcPos)[I] = V; }
  int32_t LIRE_WWORK(ArcNum I) const { return (*WWork)[I]; }
  void ECRIRE_WWORK(ArcNum I, int32_t V) { (*WWork)[I] = V; }
  // A copy of the whole work array.
  std::unique_ptr<TArcCost> ACCEDER_WWORK() const { return std::make_unique<TArcCost>(*WWork); }

private:
  std::unique_ptr<TSucc> XNode = NewGraphArray<TSucc>(); // tail of the pair, 0 = free cell
  std::unique_ptr<TSucc> YNode = NewGraphArray<TSucc>();
  std::unique_ptr<TInverse> ArcPos = NewGraphArray<TInverse>();
  std::unique_ptr<TArcCost> Link = NewGraphArray<TArcCost>(); // next cell, 0 = end of chain
  std::unique_ptr<TArcCost> WWork = NewGraphArray<TArcCost>();
  int32_t FreeCell = 0; // lowest overflow cell handed out so far
};

// 1024 buckets of nodes, each a circular doubly linked ring; a bucket returns its nodes last
// in, first out.
class T_BuckSpace {
public:
  static constexpr int BucketCount = 1024;

  void PushInto(BuckNo B, Node X);
  // X := 0 on an empty bucket.
  void PopFrom(BuckNo B, Node& X);
  void RemoveFrom(BuckNo B, Node X);
  Node LIRE_FIRST(BuckNo B) const { return First[B]; }
  void ECRIRE_FIRST(BuckNo B, Node X) { First[B] = X; }

private:
  void Unlink(Node X);

  std::array<Node, BucketCount> First{};
  TNodeInfo Next{};
  TNodeInfo Prev{};
};

using PBuckSpace = T_BuckSpace*;

} // namespace pardel
