// The graph matrix file reader of the graph library. A matrix it reads is listed and read
// back: the listing must give the same matrix, also one without arcs, listed without rows.
#include "FuzzSupport.h"
#include "U_GRAPHES.h"

#include <sstream>

using namespace pardel;
using namespace pardel::fuzz;

namespace {

bool Reads(T_GRAPHE_MATRICIEL& G, const std::string& File) {
  return ReadsOrRefuses<E_EXCEPTION_U_GRAPHES>([&] { G.ReadMatrix(File); });
}

void CheckSame(const T_GRAPHE_MATRICIEL& A, const T_GRAPHE_MATRICIEL& B) {
  FUZZ_CHECK(A.LIRE_NX() == B.LIRE_NX() && A.LIRE_NY() == B.LIRE_NY());
  FUZZ_CHECK(A.LIRE_SIMPLE() == B.LIRE_SIMPLE() && A.LIRE_NOARC() == B.LIRE_NOARC());
  for (Node i = 1; i <= A.LIRE_NX(); ++i)
    for (Node j = 1; j <= A.LastCol(); ++j) FUZZ_CHECK(A.LIRE_A(i, j) == B.LIRE_A(i, j));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const bool quiet = [] { // the listings never page here; a prompt must not wait
    SetGraphPromptHook([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  static auto* read = new T_GRAPHE_MATRICIEL; // 4 MB each: one pair for every input
  static auto* back = new T_GRAPHE_MATRICIEL;

  if (!Reads(*read, ScratchFile("graph.mat", AsText(Data, Size)))) return 0;
  std::ostringstream listing;
  // The widest listing: every row that fits the line limit fits it uncut, and the lister
  // refuses the others.
  if (!ReadsOrRefuses<E_EXCEPTION_U_GRAPHES>([&] { read->WriteMatrix(listing, "", 255, 0); }))
    return 0;
  const bool again = Reads(*back, ScratchFile("listing.mat", listing.str()));
  FUZZ_CHECK(again);
  CheckSame(*read, *back);
  return 0;
}
