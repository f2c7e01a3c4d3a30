// The adjacency-list file reader of the graph library, with three cost arrays. A graph it
// reads is listed and read back: the listing must give the same graph.
#include "FuzzSupport.h"
#include "U_GRAPHES.h"

#include <memory>
#include <sstream>

using namespace pardel;
using namespace pardel::fuzz;

namespace {

struct TCostedGraph {
  T_GRAPHE_LISTE G;
  std::unique_ptr<TArcCost> W[3] = {std::make_unique<TArcCost>(), std::make_unique<TArcCost>(),
                                    std::make_unique<TArcCost>()};
  void Read(const std::string& File) { G.ReadGraph(File, W[0].get(), W[1].get(), W[2].get()); }
};

bool Reads(TCostedGraph& Graph, const std::string& File) {
  return ReadsOrRefuses<E_EXCEPTION_U_GRAPHES, E_EXCEPTION_HASHING>([&] { Graph.Read(File); });
}

void CheckSame(const TCostedGraph& A, const TCostedGraph& B) {
  FUZZ_CHECK(A.G.LIRE_NX() == B.G.LIRE_NX() && A.G.LIRE_NY() == B.G.LIRE_NY());
  FUZZ_CHECK(A.G.LIRE_SIMPLE() == B.G.LIRE_SIMPLE() && A.G.LIRE_M() == B.G.LIRE_M());
  for (Node x = 1; x <= A.G.GraphOrder() + 1; ++x) FUZZ_CHECK(A.G.LIRE_HEAD(x) == B.G.LIRE_HEAD(x));
  for (ArcNum k = 1; k <= A.G.LIRE_M(); ++k) {
    FUZZ_CHECK(A.G.LIRE_SUCC(k) == B.G.LIRE_SUCC(k));
    for (int q = 0; q < 3; ++q) FUZZ_CHECK((*A.W[q])[k] == (*B.W[q])[k]);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const bool quiet = [] { // the listings never page here; a prompt must not wait
    SetGraphPromptHook([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  static auto* read = new TCostedGraph; // the arrays are large: one pair for every input
  static auto* back = new TCostedGraph;

  if (!Reads(*read, ScratchFile("graph.gra", AsText(Data, Size)))) return 0;
  // Every node and arc read lies within the graph.
  const Node n = read->G.GraphOrder();
  FUZZ_CHECK(read->G.LIRE_HEAD(n + 1) == read->G.LIRE_M() + 1);
  for (Node x = 1; x <= n; ++x) FUZZ_CHECK(read->G.LIRE_HEAD(x) <= read->G.LIRE_HEAD(x + 1));
  for (ArcNum k = 1; k <= read->G.LIRE_M(); ++k)
    FUZZ_CHECK(read->G.LIRE_SUCC(k) >= 1 && read->G.LIRE_SUCC(k) <= n);

  std::ostringstream listing;
  read->G.WriteGraph(listing, read->W[0].get(), read->W[1].get(), read->W[2].get(), nullptr,
                     "listing", 80, 0);
  const bool again = Reads(*back, ScratchFile("listing.gra", listing.str()));
  FUZZ_CHECK(again);
  CheckSame(*read, *back);
  return 0;
}
