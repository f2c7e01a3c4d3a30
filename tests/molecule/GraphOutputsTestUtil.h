// The caller's arrays that the graph routines write into, each entry marked beforehand, for
// the tests that a refused call leaves them as they were.
#pragma once

#include <memory>
#include <sstream>

#include "U_GRAPHES.h"
#include "ustrlist.h"

namespace pardel::test {

// Holds one of each output a graph routine can write, each marked beforehand: arrays and counts
// hold 7, Flag is false, Lines holds "kept" and Text is empty. A test passes these to a call it
// expects to be refused, then checks Untouched. Nothing resets the marks, so use a fresh instance
// for each call checked.
struct TOutputs {
  TNodeCost V, Cost;
  TNodeInfo P, Len, Q;
  THead Arcs;
  std::unique_ptr<TArcCost> X = NewGraphArray<TArcCost>();
  std::unique_ptr<NodeMatrix> Paths = NewGraphArray<NodeMatrix>();
  std::unique_ptr<CostMatrix> Dist = NewGraphArray<CostMatrix>();
  std::unique_ptr<TSucc> Walk = NewGraphArray<TSucc>();
  T_GRAPHE_LISTE Reverse;
  TStringList Lines;
  std::ostringstream Text;
  Node Count = 7;
  int32_t Value = 7, Value2 = 7;
  ArcNum WalkLen = 7;
  bool Flag = false;

  TOutputs() {
    V.fill(7);
    Cost.fill(7);
    P.fill(7);
    Len.fill(7);
    Q.fill(7);
    Arcs.fill(7);
    X->fill(7);
    for (auto& Row : *Paths) Row.fill(7);
    for (auto& Row : *Dist) Row.fill(7);
    Walk->fill(7);
    Reverse.ECRIRE_NX(7);
    Lines.Add("kept");
  }
  // Compares against a static instance built by the same constructor, so the marks are defined in
  // one place only; Reverse is judged only by having 7 nodes and 0 arcs.
  bool Untouched() const {
    static const TOutputs Fresh;
    return V == Fresh.V && Cost == Fresh.Cost && P == Fresh.P && Len == Fresh.Len && Q == Fresh.Q &&
           Arcs == Fresh.Arcs && *X == *Fresh.X && *Paths == *Fresh.Paths && *Dist == *Fresh.Dist &&
           *Walk == *Fresh.Walk && Reverse.LIRE_NX() == 7 && Reverse.LIRE_M() == 0 &&
           Lines.Lines == Fresh.Lines.Lines && Text.str().empty() && Count == Fresh.Count &&
           Value == Fresh.Value && Value2 == Fresh.Value2 && WalkLen == Fresh.WalkLen &&
           Flag == Fresh.Flag;
  }
};

} // namespace pardel::test
