// Lists of a list graph set by hand through its setters, then walked by its routines. The input
// is integers separated by blanks: NX NY M Simple (0 or not), then Head[1..n+1], then
// Succ[1..M]; the ones not given stay 0. A setter refuses what the lists cannot hold and writes
// nothing; the routines refuse exactly the lists that break the forward star, the accessors of
// one node lists of that node that break it, and none reads past an array.
#include "FuzzSupport.h"
#include "U_GRAPHES.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <functional>
#include <memory>
#include <vector>

using namespace pardel;
using namespace pardel::fuzz;

namespace {

// The integers of Text, each held to the 32-bit range; a word that is no number reads as 0.
std::vector<int32_t> Integers(std::string_view Text) {
  std::vector<int32_t> values;
  size_t at = 0;
  while ((at = Text.find_first_not_of(" \t\r\n", at)) != Text.npos) {
    const size_t end = std::min(Text.find_first_of(" \t\r\n", at), Text.size());
    int64_t v = 0;
    std::from_chars(Text.data() + at, Text.data() + end, v);
    values.push_back(static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
    at = end;
  }
  return values;
}

// Runs Set; when it refuses, Stored must still read Before.
template <class T> bool Sets(const std::function<void()>& Set, const std::function<T()>& Stored) {
  const T before = Stored();
  if (ReadsOrRefuses<E_EXCEPTION_U_GRAPHES>(Set)) return true;
  FUZZ_CHECK(Stored() == before);
  return false;
}

// The lists as a built graph has them, checked apart from the library.
bool ListsHold(const T_GRAPHE_LISTE& G) {
  const int n = G.LIRE_NX() + G.LIRE_NY();
  const ArcNum m = G.LIRE_M();
  if (n > GraphMaxNodes) return false;
  if (n == 0 && m == 0) return true;
  if (G.LIRE_HEAD(1) != 1 || G.LIRE_HEAD(n + 1) != m + 1) return false;
  for (int x = 1; x <= n; ++x)
    if (G.LIRE_HEAD(x + 1) < G.LIRE_HEAD(x)) return false;
  for (ArcNum k = 1; k <= m; ++k)
    if (G.LIRE_SUCC(k) < 1 || G.LIRE_SUCC(k) > n) return false;
  return true;
}

// The lists of node X as a built graph has them: X a node, the first and last heads in place,
// X's arcs within 1..M and their successors nodes.
bool NodeListsHold(const T_GRAPHE_LISTE& G, int X) {
  const int n = G.LIRE_NX() + G.LIRE_NY();
  const ArcNum m = G.LIRE_M();
  if (n > GraphMaxNodes || X < 1 || X > n) return false;
  if (G.LIRE_HEAD(1) != 1 || G.LIRE_HEAD(n + 1) != m + 1) return false;
  const ArcNum first = G.LIRE_HEAD(X), end = G.LIRE_HEAD(X + 1);
  if (first < 1 || first > end || end > m + 1) return false;
  for (ArcNum k = first; k < end; ++k)
    if (G.LIRE_SUCC(k) < 1 || G.LIRE_SUCC(k) > n) return false;
  return true;
}

struct TWork {
  T_GRAPHE_LISTE G, Reverse;
  std::unique_ptr<TArcCost> W = std::make_unique<TArcCost>();
  TNodeInfo A{}, B{}, Order{};
  THead Arcs{};
  TNodeCost V{};
  Node Count = 0;
  bool Flag = false;
  int32_t Total = 0;
};

// The accessors of node X.
std::vector<std::function<void(TWork&, Node)>> Accessors() {
  return {
      [](TWork& w, Node X) { w.G.OutDeg(X); },
      [](TWork& w, Node X) { w.G.GetSucc(X, w.A, w.Count); },
      [](TWork& w, Node X) { w.G.GetOutArc(X, w.Arcs, w.Count); },
  };
}

// Each routine, from node 1 where it takes a start.
std::vector<std::function<void(TWork&)>> Routines() {
  return {
      [](TWork& w) { w.G.MaxOutDeg(); },
      [](TWork& w) { w.G.GetInDegrees(w.A); },
      [](TWork& w) { w.G.GraphLoops(); },
      [](TWork& w) { w.G.BFS(1, w.A, w.B); },
      [](TWork& w) { w.G.DFS(1, w.A, w.B); },
      [](TWork& w) { w.G.SeqColor(w.Order, w.A, w.Count); },
      [](TWork& w) { w.G.DSatur(w.A, w.Count); },
      [](TWork& w) { w.G.AllCC(w.Count, w.A); },
      [](TWork& w) { w.G.AllSCC(w.Count, w.A); },
      [](TWork& w) { w.G.GetLayers(w.Count, w.A, w.B); },
      [](TWork& w) { w.G.BuildPreds(w.Reverse, nullptr); },
      [](TWork& w) { w.G.Dijkstra(*w.W, 1, 0, w.V, w.A); },
      [](TWork& w) { w.G.Prim(*w.W, w.Total, w.Count, w.A, w.B); },
  };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static auto* work = new TWork; // the arrays are large: one set for every input
  static const auto routines = Routines();
  static const auto accessors = Accessors();
  TWork& w = *work;
  T_GRAPHE_LISTE& G = w.G;
  for (int x = 0; x <= MaxNode; ++x) G.ECRIRE_HEAD(x, 0);
  for (ArcNum k = 1; k <= G.LIRE_M(); ++k) G.ECRIRE_SUCC(k, 0); // the last input's, if any
  G.ECRIRE_M(0);
  G.ECRIRE_NY(0);
  G.ECRIRE_NX(0);
  w.W->fill(1);
  for (Node x = 1; x <= MaxNode; ++x) w.Order[x] = x;

  const std::vector<int32_t> in = Integers(AsText(Data, Size));
  auto value = [&in](size_t i) { return i < in.size() ? in[i] : 0; };
  size_t next = 4;
  G.ECRIRE_SIMPLE(value(3) != 0);
  const bool sized = Sets<Node>([&] { G.ECRIRE_NX(value(0)); }, [&] { return G.LIRE_NX(); }) &&
                     Sets<Node>([&] { G.ECRIRE_NY(value(1)); }, [&] { return G.LIRE_NY(); }) &&
                     Sets<ArcNum>([&] { G.ECRIRE_M(value(2)); }, [&] { return G.LIRE_M(); });
  if (!sized) return 0;
  const int n = G.LIRE_NX() + G.LIRE_NY();
  for (int x = 1; x <= std::min(n + 1, static_cast<int>(MaxNode)); ++x)
    if (!Sets<ArcNum>([&] { G.ECRIRE_HEAD(x, value(next++)); }, [&] { return G.LIRE_HEAD(x); }))
      return 0;
  for (ArcNum k = 1; k <= G.LIRE_M() && next < in.size(); ++k)
    if (!Sets<Node>([&] { G.ECRIRE_SUCC(k, value(next++)); }, [&] { return G.LIRE_SUCC(k); }))
      return 0;

  // At node 1 and at the last node.
  for (const Node x : {Node(1), G.GraphOrder()})
    for (const auto& run : accessors) {
      const bool ran = ReadsOrRefuses<E_EXCEPTION_U_GRAPHES>([&] { run(w, x); });
      if (!NodeListsHold(G, x)) FUZZ_CHECK(!ran);
    }
  const bool valid = ListsHold(G);
  for (const auto& run : routines) {
    const bool ran = ReadsOrRefuses<E_EXCEPTION_U_GRAPHES>([&] { run(w); });
    // A routine may refuse valid lists for a reason of its own (no node 1, a circuit).
    if (!valid) FUZZ_CHECK(!ran);
  }
  return 0;
}
