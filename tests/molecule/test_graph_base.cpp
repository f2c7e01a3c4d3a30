/*
 * Exercises the structures the graph routines build on: a binary heap ordered by an external
 * node-cost array, a node set that serves as queue or stack, an open-addressed arc hash table,
 * bucket rings, and path recovery from predecessor chains. The heap and set tests empty each
 * structure through the two helpers below, so what they check is the order of removal. Several
 * tests write internal arrays directly through the ECRIRE accessors to set up an exact state, then
 * read it back with LIRE. Error paths are checked through Raised, which yields the exact message
 * text of the exception thrown.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GraphTestUtil.h"
#include "U_BASE_GRAPHES.h"
#include "U_GRAPHES.h"
#include "urandom.h"

using namespace pardel;
using namespace pardel::test;

namespace {

// Calls HeapMin until HeapIsEmpty, so the vector lists nodes in the order the heap gives them up;
// the heap ends empty and Key is only read.
std::vector<Node> DrainHeap(T_Heap& H, const TNodeCost& Key) {
  std::vector<Node> Order;
  while (!H.HeapIsEmpty()) {
    Node X = 0;
    H.HeapMin(Key, X);
    Order.push_back(X);
  }
  return Order;
}

// Takes nodes from the front with DeQueue until the set is empty, so the result is front-to-rear
// order whatever mix of EnQueue and Push built the set.
std::vector<Node> DrainSet(T_PILE_FILE& S) {
  std::vector<Node> Order;
  while (!S.SetIsEmpty()) {
    Node X = 0;
    S.DeQueue(X);
    Order.push_back(X);
  }
  return Order;
}

} // namespace

// Equal keys never move a node: inserting 5, 3, 8 leaves them at positions 1, 2, 3, because no
// insert rises above an equal parent.
TEST(GraphHeap, EqualKeysNeverSwap) {
  auto Key = std::make_unique<TNodeCost>();
  T_Heap H;
  for (Node X : {5, 3, 8}) {
    (*Key)[X] = 10;
    H.HeapInsert(*Key, X);
  }
  // 5 stays on top; then the former last node, 8, does not sink below its equal child.
  EXPECT_EQ(DrainHeap(H, *Key), (std::vector<Node>{5, 8, 3}));
}

TEST(GraphHeap, LeftChildWinsATie) {
  auto Key = std::make_unique<TNodeCost>();
  (*Key)[1] = 9;
  (*Key)[2] = 1;
  (*Key)[3] = 1;
  T_Heap H;
  for (Node I = 1; I <= 3; ++I) {
    H.ECRIRE_BODY(I, I);
    H.ECRIRE_WHERE(I, I);
  }
  // Setting the count makes positions 1 to 3 the heap contents that MoveDown sees.
  H.HeapCount = 3;
  H.MoveDown(*Key, 1);
  // Node 1 swaps with node 2, the left child, and not with node 3; BODY and WHERE must change
  // together so that each stays the inverse of the other.
  EXPECT_EQ(H.LIRE_BODY(1), 2);
  EXPECT_EQ(H.LIRE_BODY(2), 1);
  EXPECT_EQ(H.LIRE_WHERE(1), 2);
  EXPECT_EQ(H.LIRE_WHERE(2), 1);
}

// A second HeapInsert of a node that is already a member, made after its key was lowered, neither
// adds the node again nor restores the order; the caller must call MoveUp at the node's position.
TEST(GraphHeap, InsertingAMemberDoesNotReorder) {
  auto Key = std::make_unique<TNodeCost>();
  (*Key)[1] = 1;
  (*Key)[2] = 5;
  T_Heap H;
  H.HeapInsert(*Key, 1);
  H.HeapInsert(*Key, 2);
  (*Key)[2] = 0;
  H.HeapInsert(*Key, 2);
  EXPECT_EQ(H.LIRE_BODY(1), 1);
  EXPECT_EQ(H.HeapCount, 2);
  // Node 2 sits at position 2 because it was inserted second, below node 1, which has the smaller
  // key.
  H.MoveUp(*Key, 2);
  EXPECT_EQ(H.LIRE_BODY(1), 2);
  EXPECT_TRUE(H.InHeap(1));
  EXPECT_EQ(DrainHeap(H, *Key), (std::vector<Node>{2, 1}));
  // Draining also clears membership, not only the body slots.
  EXPECT_FALSE(H.InHeap(1));
}

TEST(GraphHeap, SortsAThousandSeededKeys) {
  auto Key = std::make_unique<TNodeCost>();
  std::mt19937 Gen(7);
  T_Heap H;
  for (Node X = 1; X <= MaxNode; ++X) {
    (*Key)[X] = static_cast<int32_t>(Gen() % 50) - 25;
    H.HeapInsert(*Key, X);
  }
  const std::vector<Node> Order = DrainHeap(H, *Key);
  ASSERT_EQ(Order.size(), MaxNode);
  for (size_t I = 1; I < Order.size(); ++I) ASSERT_LE((*Key)[Order[I - 1]], (*Key)[Order[I]]);
}

// EnQueue adds at the rear and Push adds at the front, while DeQueue and Pop both take from the
// front; M mixes the two: 1 queued, 2 pushed ahead of it, 7 queued behind.
TEST(GraphNodeSet, QueueStackAndMixedOrders) {
  T_PILE_FILE Q;
  for (Node X : {1, 2, 3}) Q.EnQueue(X);
  Q.EnQueue(2); // a member: nothing changes
  EXPECT_EQ(Q.CardOfSet(), 3);
  EXPECT_EQ(Q.Front(), 1);
  EXPECT_EQ(Q.Rear(), 3);
  EXPECT_EQ(DrainSet(Q), (std::vector<Node>{1, 2, 3}));

  T_PILE_FILE S;
  for (Node X : {1, 2, 3}) S.Push(X);
  std::vector<Node> Popped;
  while (!S.SetIsEmpty()) {
    Node X = 0;
    S.Pop(X);
    Popped.push_back(X);
  }
  EXPECT_EQ(Popped, (std::vector<Node>{3, 2, 1}));
  // Popping removes membership as well as the slot.
  EXPECT_FALSE(S.InSet(3));

  T_PILE_FILE M;
  M.EnQueue(1);
  M.Push(2);
  EXPECT_EQ(M.Front(), 2);
  EXPECT_EQ(M.Rear(), 1);
  M.EnQueue(7);
  EXPECT_EQ(DrainSet(M), (std::vector<Node>{2, 1, 7}));
}

// The expected home cells pin the hash function; (1, 2) and (2, 1) land in different cells, so
// arcs are keyed by ordered pairs.
TEST(GraphHash, HomeCellsAndGeneratorSeed) {
  T_HashTable T;
  const struct {
    Node X, Y;
    ArcNum Cell;
  } Cases[] = {{1, 2, 83320}, {2, 1, 43555}, {1, 3, 25080}, {3, 1, 55024}};
  for (const auto& C : Cases) EXPECT_EQ(T.Hash(C.X, C.Y), C.Cell) << C.X << "," << C.Y;

  // The generator continues the sequence of the last tail node.
  std::mt19937 Reference(3);
  // One value is skipped because, as the test expects, the last Hash call, for (3, 1), took one
  // draw from a generator seeded with 3.
  Reference();
  EXPECT_EQ(RandSeed(), ~3);
  EXPECT_EQ(RandomU32(), Reference());

  ArcNum H = 0;
  // In an empty table the search stops at the home cell, and HashFound reports no arc there.
  T.HashSearch(2, 1, H);
  EXPECT_EQ(H, 43555);
  EXPECT_FALSE(T.HashFound(2, 1, H));
}

TEST(GraphHash, OverflowCellsGoDownwardsPastOccupiedOnes) {
  auto T = std::make_unique<T_HashTable>();
  // (1, 865) and (2, 20) share home cell 71900; (1, 251) and (2, 52) share 67060; (569, 113)
  // sits at home in 99899.
  const struct {
    Node X, Y;
    ArcNum Cell;
  } Inserts[] = {
      {569, 113, 99899}, {1, 865, 71900}, {2, 20, 99900}, {1, 251, 67060}, {2, 52, 99898}};
  // A numbers the arcs 1 to 5 in insertion order, so ARCPOS shows which insertion went into each
  // cell.
  ArcNum A = 0;
  for (const auto& C : Inserts) {
    ArcNum H = 0;
    T->HashSearch(C.X, C.Y, H);
    // When the pair is absent, HashSearch leaves in H the cell where HashCreate must place it.
    ASSERT_FALSE(T->HashFound(C.X, C.Y, H));
    // Collisions take the highest free cell: (2, 20) gets 99900, and (2, 52) passes 99899, held by
    // (569, 113), to reach 99898.
    T->HashCreate(H, C.X, C.Y, ++A);
    EXPECT_EQ(T->LIRE_XNODE(C.Cell), C.X);
    EXPECT_EQ(T->LIRE_YNODE(C.Cell), C.Y);
    EXPECT_EQ(T->LIRE_ARCPOS(C.Cell), A);
  }
  // Lookups follow the chains.
  A = 0;
  for (const auto& C : Inserts) {
    ArcNum H = 0;
    T->HashSearch(C.X, C.Y, H);
    ASSERT_TRUE(T->HashFound(C.X, C.Y, H));
    EXPECT_EQ(H, C.Cell);
    EXPECT_EQ(T->LIRE_ARCPOS(H), ++A);
  }
  // After clearing, (2, 20) is looked up at its home cell again, so no chain survives from the old
  // contents.
  T->ClearHashTable();
  ArcNum H = 0;
  T->HashSearch(2, 20, H);
  EXPECT_EQ(H, 71900);
  EXPECT_FALSE(T->HashFound(2, 20, H));
}

TEST(GraphHash, FullTableRaisesAndStaysUsable) {
  auto T = std::make_unique<T_HashTable>();
  // Setting X to 1 in every cell from 0 to 99900 leaves no free cell, so HashCreate must raise
  // without overwriting cell 5.
  for (ArcNum C = 0; C <= 99900; ++C) T->ECRIRE_XNODE(C, 1);
  EXPECT_EQ(Raised([&] { T->HashCreate(5, 1, 2, 3); }),
            "E_EXCEPTION_HASHING: Unite : U_BASE_GRAPHES, Methode : HashCreate,Message : "
            "debordement de table de hashing");
  EXPECT_EQ(T->LIRE_XNODE(5), 1);
  // The free-cell search starts again from where it stood.
  T->ECRIRE_XNODE(500, 0);
  T->HashCreate(5, 7, 8, 9);
  EXPECT_EQ(T->LIRE_XNODE(500), 7);
  EXPECT_EQ(T->LIRE_ARCPOS(500), 9);
}

// ACCEDER_WWORK returns a separate array: a later write to the table's own work array does not
// show in it, and a high index is copied too.
TEST(GraphHash, WorkArrayCopy) {
  T_HashTable T;
  T.ECRIRE_WWORK(99901, -4);
  T.ECRIRE_WWORK(1, 12);
  const std::unique_ptr<TArcCost> Copy = T.ACCEDER_WWORK();
  T.ECRIRE_WWORK(1, 13);
  EXPECT_EQ((*Copy)[1], 12);
  EXPECT_EQ((*Copy)[99901], -4);
  EXPECT_EQ(T.LIRE_WWORK(1), 13);
}

// A bucket reads FIRST as 0 when empty; PushInto makes the new node first and PopFrom takes the
// first node, so order is last in, first out; popping an empty bucket sets X to 0.
TEST(GraphBuckets, RingsReturnLastInFirstOut) {
  auto B = std::make_unique<T_BuckSpace>();
  Node X = 99;
  B->PopFrom(7, X);
  EXPECT_EQ(X, 0);
  B->PushInto(7, 4);
  B->PushInto(7, 9);
  B->PopFrom(7, X);
  EXPECT_EQ(X, 9);
  B->PopFrom(7, X);
  EXPECT_EQ(X, 4);
  EXPECT_EQ(B->LIRE_FIRST(7), 0);

  // Removing the first node of a ring, then one in the middle, then the last.
  for (Node Y : {1, 2, 3, 4}) B->PushInto(1023, Y);
  B->RemoveFrom(1023, 4);
  EXPECT_EQ(B->LIRE_FIRST(1023), 3);
  B->RemoveFrom(1023, 2);
  std::vector<Node> Rest;
  while (B->LIRE_FIRST(1023) != 0) {
    B->PopFrom(1023, X);
    Rest.push_back(X);
  }
  EXPECT_EQ(Rest, (std::vector<Node>{3, 1}));
  // Bucket 0 behaves like any other bucket.
  B->PushInto(0, 5);
  B->RemoveFrom(0, 5);
  EXPECT_EQ(B->LIRE_FIRST(0), 0);
}

// P maps each reached node to its predecessor, with the source as its own predecessor; GetPath
// walks back from the target and writes the path forward from s into Path[1..Len].
TEST(GraphPath, FromPredecessors) {
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  BuildGraph(*G, {{2}, {3}, {4}, {}, {}});
  auto P = std::make_unique<TNodeInfo>();
  auto Path = std::make_unique<TNodeInfo>();
  (*P)[1] = 1;
  (*P)[2] = 1;
  (*P)[3] = 2;
  (*P)[4] = 3;
  Node Len = 9;
  G->GetPath(1, 4, *P, *Path, Len);
  ASSERT_EQ(Len, 4);
  EXPECT_EQ((std::vector<Node>{(*Path)[1], (*Path)[2], (*Path)[3], (*Path)[4]}),
            (std::vector<Node>{1, 2, 3, 4}));

  G->GetPath(1, 1, *P, *Path, Len);
  EXPECT_EQ(Len, 1);
  EXPECT_EQ((*Path)[1], 1);

  (*Path)[1] = 77;
  G->GetPath(1, 5, *P, *Path, Len); // node 5 was not reached
  // Node 5's predecessor is still 0 from make_unique's zeroing, so Len becomes 0 and Path keeps
  // its old contents.
  EXPECT_EQ(Len, 0);
  EXPECT_EQ((*Path)[1], 77);
}

// A cycle or a 0 in the chain raises instead of looping; a source whose own entry does not point
// to itself gets a separate message.
TEST(GraphPath, BrokenChainsRaiseInsteadOfLooping) {
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  BuildGraph(*G, {{2}, {3}, {2}, {}});
  auto P = std::make_unique<TNodeInfo>();
  auto Path = std::make_unique<TNodeInfo>();
  Node Len = 0;
  (*P)[1] = 1;
  (*P)[2] = 3; // 4 -> 3 -> 2 -> 3 -> ... never reaches 1
  (*P)[3] = 2;
  (*P)[4] = 3;
  const std::string Broken = GraphError("GetPath: la chaine des predecesseurs n'atteint pas s");
  EXPECT_EQ(Raised([&] { G->GetPath(1, 4, *P, *Path, Len); }), Broken);
  (*P)[2] = 0; // 4 -> 3 -> 2 -> 0
  EXPECT_EQ(Raised([&] { G->GetPath(1, 4, *P, *Path, Len); }), Broken);
  (*P)[1] = 2;
  EXPECT_EQ(Raised([&] { G->GetPath(1, 4, *P, *Path, Len); }),
            GraphError("GetPath: la derniere BFS/DFS n'est pas partie de s"));
}

// A predecessor past the arrays, or past the graph's n nodes, ends the walk with the broken-chain
// message before Len or Path is written.
TEST(GraphPath, AChainLeavingTheGraphIsBroken) {
  auto G = NewGraph({{2}, {3}, {}});
  auto P = NewGraphArray<TNodeInfo>();
  auto Path = NewGraphArray<TNodeInfo>();
  Path->fill(7);
  Node Len = 7;
  (*P)[1] = 1;
  (*P)[3] = MaxNode + 1; // past the arrays, not a node
  EXPECT_EQ(Raised([&] { G->GetPath(1, 3, *P, *Path, Len); }),
            GraphError("GetPath: la chaine des predecesseurs n'atteint pas s"));
  (*P)[3] = 4; // beyond n
  EXPECT_EQ(Raised([&] { G->GetPath(1, 3, *P, *Path, Len); }),
            GraphError("GetPath: la chaine des predecesseurs n'atteint pas s"));
  EXPECT_EQ(Len, 7);
  EXPECT_EQ((*Path)[1], 7);
}

// Each message is compared character for character, spacing included, and that spacing differs
// from method to method; Pop reports under the name DeQueue.
TEST(GraphBase, EmptyStructureMessages) {
  auto Key = std::make_unique<TNodeCost>();
  T_Heap H;
  T_PILE_FILE S;
  Node X = 0;
  const struct {
    std::function<void()> Call;
    std::string Expected;
  } Cases[] = {
      {[&] { H.HeapMin(*Key, X); },
       "E_EXCEPTION_HEAP: Unite: U_BASE_GRAPHES, Methode : HeapMin, Message : tas vide"},
      {[&] { S.Front(); },
       "E_EXCEPTION_PILE_FILE: Unite: U_BASE_GRAPHES, Methode : Front, Message : ensemble vide"},
      {[&] { S.Rear(); },
       "E_EXCEPTION_PILE_FILE: Unite: U_BASE_GRAPHES,  Methode : Rear, Message : ensemble vide"},
      {[&] { S.DeQueue(X); },
       "E_EXCEPTION_PILE_FILE: Unite: U_BASE_GRAPHES,Methode : DeQueue, Message : ensemble vide"},
      {[&] { S.Pop(X); },
       "E_EXCEPTION_PILE_FILE: Unite: U_BASE_GRAPHES,Methode : DeQueue, Message : ensemble vide"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Raised(C.Call), C.Expected);
  // An emptied set raises the same way, and keeps its last rear.
  S.EnQueue(4);
  S.DeQueue(X);
  EXPECT_EQ(X, 4);
  EXPECT_EQ(Raised([&] { S.Front(); }), Cases[1].Expected);
  // The failed HeapMin left the count at 0.
  EXPECT_EQ(H.HeapCount, 0);
}
