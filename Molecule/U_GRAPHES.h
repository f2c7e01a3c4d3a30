// Graph classes of the graph library: the abstract graph, the forward star (adjacency
// lists) and the cost matrix, with their accessors, simple queries and utilities.
// Every error of this module is raised through T_GRAPHE::Error.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "U_BASE_GRAPHES.h"
#include "U_TYPE_GRAPHES.h"

namespace pardel {

// Resizable arrays of the algorithms, indexed from 0.
using iarray = std::vector<int32_t>;
using aiarray = std::vector<iarray>;
using marray = std::vector<aiarray>;

// The only exception the operations of this module raise themselves.
class E_EXCEPTION_U_GRAPHES : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A graph of NX (+ NY when bipartite) nodes numbered from 1.
class T_GRAPHE {
public:
  T_GRAPHE() = default;
  virtual ~T_GRAPHE() = default;
  T_GRAPHE(const T_GRAPHE&) = delete;
  T_GRAPHE& operator=(const T_GRAPHE&) = delete;

  Node LIRE_NX() const { return FNX; }
  void ECRIRE_NX(Node Value) { FNX = Value; }
  Node LIRE_NY() const { return FNY; }
  void ECRIRE_NY(Node Value) { FNY = Value; }
  bool LIRE_SIMPLE() const { return FSimple; }
  void ECRIRE_SIMPLE(bool Value) { FSimple = Value; }

  // Number of nodes carrying at least one loop.
  virtual Node GraphLoops() const = 0;
  // NX + NY.
  Node GraphOrder() const { return static_cast<Node>(FNX + FNY); }

  // Raises E_EXCEPTION_U_GRAPHES with "Unite: U_GRAPHES, Message : " + Message.
  [[noreturn]] void Error(const std::string& Message) const;
  static std::string EdInt(int32_t Value);
  static std::string StringOf(uint8_t Count, char Ch);
  static int32_t Max(int32_t A, int32_t B) { return A > B ? A : B; }
  static int32_t Min(int32_t A, int32_t B) { return A < B ? A : B; }
  // The widest decimal text (sign included) among W[1..M]; 0 when M = 0.
  static uint8_t MaxCostLen(const TArcCost* W, ArcNum M);
  // T[1..3] := W1..W3; Count := index of the last non-null one, 0 when all are null.
  static void LoadW(TPTArcCost& T, PTArcCost W1, PTArcCost W2, PTArcCost W3, CostNb& Count);
  // The local date and time in days since 1899-12-30, with the time of day as the fraction.
  static double Chrono();
  // Raises the library error at the first index 1..N where A and B differ.
  void Compare(const TNodeCost& A, const TNodeCost& B, Node N) const;

  // State of the graph file readers while one of them runs.
  std::ifstream GraphFile;
  std::string DataLine;
  int32_t LineNo = 0;
  std::string LineNoStr;

private:
  Node FNX = 0;
  Node FNY = 0;
  bool FSimple = false;
};

// Forward star: the arcs leaving node x are Head[x] .. Head[x+1]-1, Succ[k] the node arc k
// enters, Head[n+1] = M + 1.
class T_GRAPHE_LISTE : public T_GRAPHE {
public:
  ArcNum LIRE_HEAD(Node X) const { return (*FHead)[X]; }
  void ECRIRE_HEAD(Node X, ArcNum Value) { (*FHead)[X] = Value; }
  Node LIRE_SUCC(ArcNum K) const { return (*FSucc)[K]; }
  void ECRIRE_SUCC(ArcNum K, Node Y) { (*FSucc)[K] = Y; }
  ArcNum LIRE_M() const { return FM; }
  void ECRIRE_M(ArcNum Value) { FM = Value; }

  Node OutDeg(Node X) const { return static_cast<Node>(LIRE_HEAD(X + 1) - LIRE_HEAD(X)); }
  Node MaxOutDeg() const;
  void GetInDegrees(TNodeInfo& D) const;
  void GetSucc(Node X, TNodeInfo& S, Node& D) const;
  void GetOutArc(Node X, THead& S, Node& D) const;
  Node GraphLoops() const override;

private:
  std::unique_ptr<THead> FHead = NewGraphArray<THead>();
  std::unique_ptr<TSucc> FSucc = NewGraphArray<TSucc>();
  ArcNum FM = 0;
};

// A graph as a cost matrix A, NoArc marking the absent arcs. A bipartite graph uses rows
// 1..NX and columns 1..NY, column j standing for node NX + j.
class T_GRAPHE_MATRICIEL : public T_GRAPHE {
public:
  int32_t LIRE_A(Node I, Node J) const { return (*FA)[I][J]; }
  void ECRIRE_A(Node I, Node J, int32_t Value) { (*FA)[I][J] = Value; }
  int32_t LIRE_NOARC() const { return FNoArc; }
  void ECRIRE_NOARC(int32_t Value) { FNoArc = Value; }

  Node GraphLoops() const override;
  Node LastCol() const { return LIRE_NY() > 0 ? LIRE_NY() : LIRE_NX(); }
  ArcNum MatrixArcs() const;

private:
  std::unique_ptr<CostMatrix> FA = NewGraphArray<CostMatrix>();
  int32_t FNoArc = 0;
};

} // namespace pardel
