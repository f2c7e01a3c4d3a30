/*
 * Implements the shared graph structures. The heap keeps Body (position to node) and Where (node
 * to position) in step, so each node's slot is known after every move. The node set is one
 * circular list through Next: the queue adds after the rear, and the stack adds before the front.
 * The hash table chains colliding pairs into overflow cells taken from the top of the table
 * downwards. The buckets are circular doubly linked rings whose First entry is the most recent
 * node.
 */
#include "U_BASE_GRAPHES.h"

#include "urandom.h"

namespace pardel {

namespace {
// Range of the hash function; cells 0..HashRange-1 are the home cells.
constexpr int32_t HashRange = 99900;
// Overflow cells are handed out below this one, which never holds an entry.
constexpr int32_t NoFreeCell = 99901;
} // namespace

// ---- T_Heap ----

void T_Heap::ClearHeap() {
  HeapCount = 0;
  // Where must be zeroed as well: InHeap and HeapInsert read a nonzero Where as membership.
  Where.fill(0);
}

void T_Heap::HeapInsert(const TNodeCost& Key, Node X) {
  // A node already present keeps its old place even if Key changed; the caller must use MoveUp for
  // that.
  if (Where[X] != 0) return;
  ++HeapCount;
  Body[HeapCount] = X;
  Where[X] = HeapCount;
  MoveUp(Key, X);
}

void T_Heap::HeapMin(const TNodeCost& Key, Node& X) {
  if (HeapCount == 0)
    throw E_EXCEPTION_HEAP("Unite: U_BASE_GRAPHES, Methode : HeapMin, Message : tas vide");
  X = Body[1];
  Where[X] = 0;
  --HeapCount;
  if (HeapCount == 0) return;
  // After the decrement, the former last node sits at HeapCount + 1; it is moved to the root and
  // sifted down.
  const Node Moved = Body[HeapCount + 1];
  Body[1] = Moved;
  Where[Moved] = 1;
  MoveDown(Key, Moved);
}

void T_Heap::MoveUp(const TNodeCost& Key, Node X) {
  int I = Where[X];
  while (I > 1 && Key[Body[I / 2]] > Key[X]) {
    Body[I] = Body[I / 2];
    Where[Body[I]] = static_cast<Node>(I);
    I /= 2;
  }
  Body[I] = X;
  Where[X] = static_cast<Node>(I);
}

void T_Heap::MoveDown(const TNodeCost& Key, Node X) {
  int I = Where[X];
  // The child to compare with: the smaller one, the left one on a tie.
  auto Child = [&](int Parent) {
    const int J = 2 * Parent;
    // J < HeapCount means the right child J + 1 exists.
    return J < HeapCount && Key[Body[J + 1]] < Key[Body[J]] ? J + 1 : J;
  };
  int J = Child(I);
  // The strict < stops at a child of equal key.
  while (J <= HeapCount && Key[Body[J]] < Key[X]) {
    Body[I] = Body[J];
    Where[Body[I]] = static_cast<Node>(I);
    I = J;
    J = Child(I);
  }
  Body[I] = X;
  Where[X] = static_cast<Node>(I);
}

// ---- T_PILE_FILE ----

void T_PILE_FILE::Clear() {
  Card = 0;
  Next.fill(0);
}

Node T_PILE_FILE::Front() const {
  if (Card == 0)
    throw E_EXCEPTION_PILE_FILE("Unite: U_BASE_GRAPHES, Methode : Front, Message : ensemble vide");
  // The ring runs from the rear to the front, so the front is Last's successor.
  return Next[Last];
}

Node T_PILE_FILE::Rear() const {
  if (Card == 0)
    throw E_EXCEPTION_PILE_FILE("Unite: U_BASE_GRAPHES,  Methode : Rear, Message : ensemble vide");
  return Last;
}

void T_PILE_FILE::EnQueue(Node X) {
  if (InSet(X)) return;
  if (Card == 0) {
    // A lone member points to itself, which makes Next nonzero and InSet true.
    Next[X] = X;
  } else {
    // X goes in after Last and then becomes Last, the new rear.
    Next[X] = Next[Last];
    Next[Last] = X;
  }
  Last = X;
  ++Card;
}

void T_PILE_FILE::Push(Node X) {
  if (InSet(X)) return;
  if (Card == 0) {
    Next[X] = X;
    Last = X;
  } else {
    // X goes in after Last, but Last is unchanged, so X becomes the front and is removed first.
    Next[X] = Next[Last];
    Next[Last] = X;
  }
  ++Card;
}

void T_PILE_FILE::DeQueue(Node& X) {
  if (Card == 0)
    throw E_EXCEPTION_PILE_FILE("Unite: U_BASE_GRAPHES,Methode : DeQueue, Message : ensemble vide");
  X = Next[Last];
  Next[Last] = Next[X];
  // Zeroing Next takes X out of the set for InSet.
  Next[X] = 0;
  --Card;
}

// ---- T_HashTable ----

T_HashTable::T_HashTable() {
  ClearHashTable();
}

void T_HashTable::ClearHashTable() {
  // A cell counts as free by XNode alone, and HashCreate rewrites YNode and ArcPos when it fills a
  // cell, so they are not cleared.
  FreeCell = NoFreeCell;
  XNode->fill(0);
  Link->fill(0);
}

ArcNum T_HashTable::Hash(Node X, Node Y) const {
  // Seeding with X makes R depend only on X, but it also changes the generator for every other
  // user.
  SetRandSeed(X);
  const int32_t R = Random(HashRange);
  // The product is taken in 64 bits. Example: Y = 3, R = 50000 gives 150000 mod 99900 = 50100.
  return static_cast<ArcNum>(static_cast<int64_t>(Y) * R % HashRange);
}

void T_HashTable::HashSearch(Node X, Node Y, ArcNum& H) const {
  H = Hash(X, Y);
  // An empty home cell is returned as the place to create the pair.
  if ((*XNode)[H] == 0) return;
  while (!HashFound(X, Y, H) && (*Link)[H] != 0) H = (*Link)[H];
}

bool T_HashTable::HashFound(Node X, Node Y, ArcNum H) const {
  return (*XNode)[H] == X && (*YNode)[H] == Y;
}

void T_HashTable::HashCreate(ArcNum H, Node X, Node Y, ArcNum A) {
  if ((*XNode)[H] != 0) {
    // H here is an occupied chain end. The scan decrements before testing, so the first overflow
    // cell is 99900, and each scan resumes below the last cell handed out.
    int32_t Cell = FreeCell;
    do --Cell;
    while (Cell > 0 && (*XNode)[Cell] != 0);
    // Cell 0 is never used for overflow, so reaching it means the table is full.
    if (Cell <= 0)
      throw E_EXCEPTION_HASHING("Unite : U_BASE_GRAPHES, Methode : HashCreate,Message : "
                                "debordement de table de hashing");
    FreeCell = Cell;
    (*Link)[H] = FreeCell;
    H = FreeCell;
  }
  (*XNode)[H] = X;
  (*YNode)[H] = Y;
  (*ArcPos)[H] = A;
}

// ---- T_BuckSpace ----

void T_BuckSpace::Unlink(Node X) {
  // Only the neighbours are relinked. X keeps its own Next and Prev, which PopFrom reads
  // afterwards.
  Next[Prev[X]] = Next[X];
  Prev[Next[X]] = Prev[X];
}

void T_BuckSpace::PushInto(BuckNo B, Node X) {
  const Node F = First[B];
  if (F == 0) {
    Next[X] = X;
    Prev[X] = X;
  } else {
    // X is linked in just before F, at the ring's tail, and is then made First, so the last node
    // in comes out first.
    Prev[X] = Prev[F];
    Next[X] = F;
    Next[Prev[F]] = X;
    Prev[F] = X;
  }
  First[B] = X;
}

void T_BuckSpace::PopFrom(BuckNo B, Node& X) {
  X = First[B];
  if (X == 0) return;
  if (Next[X] == X) {
    First[B] = 0;
  } else {
    Unlink(X);
    First[B] = Next[X];
  }
}

void T_BuckSpace::RemoveFrom(BuckNo B, Node X) {
  // X is taken to be a member of bucket B; a lone node empties the bucket.
  if (Next[X] == X) {
    First[B] = 0;
    return;
  }
  Unlink(X);
  // When the head is removed, its successor becomes the new head.
  if (First[B] == X) First[B] = Next[X];
}

} // namespace pardel
