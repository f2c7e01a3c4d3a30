// Helpers of the graph library tests: graphs from literal adjacency lists, exception texts,
// captured standard output, a prompt hook that never waits, and scratch files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "ScratchFolder.h"
#include "U_GRAPHES.h"

namespace pardel::test {

using TLists = std::vector<std::vector<Node>>;

// Fills G as a forward star from each node's list of heads, in the order given; with NY > 0
// the last NY lists belong to the second side.
inline void BuildGraph(T_GRAPHE_LISTE& G, const TLists& Lists, Node NY = 0) {
  G.ECRIRE_NX(static_cast<Node>(Lists.size() - NY));
  G.ECRIRE_NY(NY);
  ArcNum K = 0;
  for (size_t X = 0; X < Lists.size(); ++X) {
    G.ECRIRE_HEAD(static_cast<Node>(X + 1), K + 1);
    for (Node Y : Lists[X]) G.ECRIRE_SUCC(++K, Y);
  }
  G.ECRIRE_HEAD(static_cast<Node>(Lists.size() + 1), K + 1);
  G.ECRIRE_M(K);
}

// A cost array holding Values at arc positions 1, 2, ...; 0 elsewhere.
inline std::unique_ptr<TArcCost> ArcCosts(const std::vector<int32_t>& Values) {
  auto W = std::make_unique<TArcCost>();
  for (size_t K = 0; K < Values.size(); ++K) (*W)[K + 1] = Values[K];
  return W;
}

// A new graph of the given lists, marked Simple when asked.
inline std::unique_ptr<T_GRAPHE_LISTE> NewGraph(const TLists& Lists, bool Simple = false) {
  auto G = std::make_unique<T_GRAPHE_LISTE>();
  BuildGraph(*G, Lists);
  G->ECRIRE_SIMPLE(Simple);
  return G;
}

// Layers of the given sizes between node 1 and a last node, each node joined to every
// node of the next layer: as many paths from the first node to the last as the product
// of the sizes.
inline TLists LayeredLists(const std::vector<int>& Sizes) {
  TLists L(1);
  std::vector<Node> Previous{1};
  Node Next = 2;
  for (int Size : Sizes) {
    std::vector<Node> Layer;
    for (int I = 0; I < Size; ++I) Layer.push_back(Next++);
    L.resize(Next - 1);
    for (Node X : Previous) L[X - 1] = Layer;
    Previous = Layer;
  }
  L.resize(Next);
  for (Node X : Previous) L[X - 1] = {Next};
  return L;
}

// Entries 1..N of an array indexed by node or path number.
template <class TArray> std::vector<typename TArray::value_type> Entries(const TArray& A, int N) {
  return {A.begin() + 1, A.begin() + 1 + N};
}

// Each node's list of heads, in arc order.
inline TLists ListsOf(const T_GRAPHE_LISTE& G) {
  TLists Lists(G.GraphOrder());
  for (Node X = 1; X <= G.GraphOrder(); ++X)
    for (ArcNum K = G.LIRE_HEAD(X); K < G.LIRE_HEAD(X + 1); ++K)
      Lists[X - 1].push_back(G.LIRE_SUCC(K));
  return Lists;
}

// The same lists, each sorted: for graphs whose arc order follows the hash table.
inline TLists SortedLists(TLists L) {
  for (auto& Heads : L) std::sort(Heads.begin(), Heads.end());
  return L;
}

// Costs 1..M of an arc array.
inline std::vector<int32_t> CostsOf(const TArcCost& W, ArcNum M) {
  return std::vector<int32_t>(W.begin() + 1, W.begin() + 1 + M);
}

// "Class: text" of the library's exception that F raises, "no exception" when none.
inline std::string Raised(const std::function<void()>& F) {
  try {
    F();
  } catch (const E_EXCEPTION_U_GRAPHES& E) {
    return std::string("E_EXCEPTION_U_GRAPHES: ") + E.what();
  } catch (const E_EXCEPTION_HEAP& E) {
    return std::string("E_EXCEPTION_HEAP: ") + E.what();
  } catch (const E_EXCEPTION_PILE_FILE& E) {
    return std::string("E_EXCEPTION_PILE_FILE: ") + E.what();
  } catch (const E_EXCEPTION_HASHING& E) {
    return std::string("E_EXCEPTION_HASHING: ") + E.what();
  }
  return "no exception";
}

inline std::string GraphError(const std::string& Text) {
  return "E_EXCEPTION_U_GRAPHES: Unite: U_GRAPHES, Message : " + Text;
}

// Standard output, captured while the object lives.
class TCaptureStdout {
public:
  TCaptureStdout() : Saved(std::cout.rdbuf(Buffer.rdbuf())) {}
  ~TCaptureStdout() { std::cout.rdbuf(Saved); }
  std::string Text() const { return Buffer.str(); }

private:
  std::ostringstream Buffer;
  std::streambuf* Saved;
};

// Records the prompts of the console paging instead of waiting, while the object lives.
class TPromptRecorder {
public:
  TPromptRecorder()
      : Saved(SetGraphPromptHook([this](const std::string& P) { Prompts.push_back(P); })) {}
  ~TPromptRecorder() { SetGraphPromptHook(Saved); }
  std::vector<std::string> Prompts;

private:
  TGraphPromptHook Saved;
};

// A scratch folder of its own for each test, removed afterwards.
class TScratchDir : public TScratchFolder {
public:
  TScratchDir() : TScratchFolder("pardel_graph_") {}
  std::string Path(const std::string& Name) const { return File(Name); }
};

} // namespace pardel::test
