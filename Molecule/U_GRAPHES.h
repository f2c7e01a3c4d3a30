// Graph classes of the graph library: the abstract graph, the forward star (adjacency
// lists) and the cost matrix, with their accessors, simple queries and utilities.
// Every error of this module is raised through T_GRAPHE::Error; the matrix file reader
// carries its refusals in an EFileError that names the file and the line.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "U_BASE_GRAPHES.h"
#include "U_TYPE_GRAPHES.h"
#include "ustrlist.h"

namespace pardel {

// "No path" and "no value so far" of the path routines; a capacity of 32767 is unlimited.
inline constexpr int32_t NoPath = 32767;

// A label plus an arc cost, in 64 bits: caller costs may be large, and the comparison with
// the label to improve must not overflow.
inline int64_t LabelSum(int32_t Label, int32_t Cost) {
  return static_cast<int64_t>(Label) + Cost;
}
// A sum stored back as a label, held to the 32-bit range.
inline int32_t LabelOf(int64_t Sum) {
  return static_cast<int32_t>(std::clamp<int64_t>(Sum, INT32_MIN, INT32_MAX));
}

class T_GRAPHE_LISTE;
// The least cost a path without a repeated node can have in G: n - 1 arcs of the cheapest
// negative cost, 0 without one. A label below it can only come from a circuit of negative
// cost, on which a label-setting search would never end.
int64_t SimplePathFloor(const T_GRAPHE_LISTE& G, const TArcCost& W);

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

  // The setters of the sizes and of the lists refuse a value their arrays cannot hold, so no
  // routine reads past them: "<Setter>: <what> <value> hors de 0..<largest>".
  Node LIRE_NX() const { return FNX; }
  void ECRIRE_NX(int32_t Value) {
    FNX = static_cast<Node>(InRange(Value, MaxOrder(), "ECRIRE_NX", "NX"));
  }
  Node LIRE_NY() const { return FNY; }
  void ECRIRE_NY(int32_t Value) {
    FNY = static_cast<Node>(InRange(Value, MaxOrder(), "ECRIRE_NY", "NY"));
  }
  bool LIRE_SIMPLE() const { return FSimple; }
  void ECRIRE_SIMPLE(bool Value) { FSimple = Value; }

  // Number of nodes carrying at least one loop.
  virtual Node GraphLoops() const = 0;
  // NX + NY.
  Node GraphOrder() const { return static_cast<Node>(FNX + FNY); }

  // Raises E_EXCEPTION_U_GRAPHES with "Unite: U_GRAPHES, Message : " + Message.
  [[noreturn]] static void Error(const std::string& Message);
  // Raises "<Routine>: <What>" unless X is one of the nodes 1..n: a node from the caller
  // outside the graph would index past the node arrays.
  void CheckNode(Node X, const char* Routine, const char* What = "sommet hors du graphe") const;
  // The most nodes (NX + NY) the graph's arrays hold.
  virtual int32_t MaxOrder() const = 0;
  // Raises "<Routine>: ..." unless the routines can walk the graph: "trop de sommets" when
  // NX + NY exceed MaxOrder, and for a list graph the first fault of its lists. A graph
  // filled through the accessors passed no builder's check.
  virtual void CheckGraph(const char* Routine) const;
  static std::string EdInt(int32_t Value);
  static std::string StringOf(uint8_t Count, char Ch);
  static int32_t Max(int32_t A, int32_t B) { return A > B ? A : B; }
  static int32_t Min(int32_t A, int32_t B) { return A < B ? A : B; }
  // The widest decimal text (sign included) among W[1..M]; 0 when M = 0. M past the array
  // is refused.
  static uint8_t MaxCostLen(const TArcCost* W, ArcNum M);
  // T[1..3] := W1..W3; Count := index of the last non-null one, 0 when all are null.
  static void LoadW(TPTArcCost& T, PTArcCost W1, PTArcCost W2, PTArcCost W3, CostNb& Count);
  // The local date and time in days since 1899-12-30, with the time of day as the fraction.
  static double Chrono();
  // Raises the library error at the first index 1..N where A and B differ.
  void Compare(const TNodeCost& A, const TNodeCost& B, Node N) const;

  // Turns the predecessors P left by a search from S into the path S..T in Path[1..Len];
  // Len = 0 when T was not reached.
  void GetPath(Node S, Node T, const TNodeInfo& P, TNodeInfo& Path, Node& Len) const;

  // Reader core of the graph text files. Lines are normalised: blanks removed, a..z
  // upper-cased. DataLine holds the current data line followed by a character 0, and
  // positions in it count from 1.
  static void Normalize(std::string& S);
  void PrepareFile(const std::string& FileName, const std::string& Ext);
  void SeekDataLine();
  // The integer at P, within Lo..Hi; P moves past it and past one "," after it.
  int32_t ReadInt(uint8_t& P, int32_t Lo, int32_t Hi);
  void ReadHeader(Node& NX, Node& NY, bool& Simple, CostNb& Costs, int32_t& NoArc);

  // Console paging of the listings; both wait through the prompt hook below.
  static void CountLine(int32_t& Count, int32_t PageSize);
  static void Pause(const std::string& Message);

  // ---- Flows, trees, Euler walks, tours and colourings ----
  // Value as a 32-bit result: the sums of these routines run in 64 bits, and a result beyond
  // the 32-bit range raises "<Routine>: debordement d'entier" instead of wrapping.
  int32_t Fit32(int64_t Value, const char* Routine) const;

  // State of the graph file readers while one of them runs.
  std::ifstream GraphFile;
  std::string DataLine;
  int32_t LineNo = 0;
  std::string LineNoStr;

protected:
  // Decodes the first data line of the file PrepareFile opened into NX, NY and Simple.
  void ReadFileHeader(CostNb& Costs, int32_t& NoArc);
  // The character of DataLine at position P, the end mark beyond its end.
  char DataChar(int P) const;
  bool GraphFileAtEnd();
  // Value when it lies in 0..Largest; else raises "<Setter>: <What> <Value> hors de
  // 0..<Largest>".
  static int32_t InRange(int32_t Value, int32_t Largest, const char* Setter, const char* What) {
    if (Value < 0 || Value > Largest) RefuseValue(Value, Largest, Setter, What);
    return Value;
  }
  [[noreturn]] static void RefuseValue(int32_t Value, int32_t Largest, const char* Setter,
                                       const char* What);
  // Closes the graph file when a reader leaves, also through an error.
  struct TFileCloser {
    T_GRAPHE& G;
    ~TFileCloser() { G.GraphFile.close(); }
  };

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
  void ECRIRE_HEAD(int32_t X, ArcNum Value) {
    const int32_t At = InRange(X, MaxNode, "ECRIRE_HEAD", "sommet");
    (*FHead)[At] = InRange(Value, MaxArcNum, "ECRIRE_HEAD", "arc");
  }
  Node LIRE_SUCC(ArcNum K) const { return (*FSucc)[K]; }
  void ECRIRE_SUCC(ArcNum K, int32_t Y) {
    const ArcNum At = InRange(K, MaxArcNum, "ECRIRE_SUCC", "arc");
    (*FSucc)[At] = static_cast<Node>(InRange(Y, GraphMaxNodes, "ECRIRE_SUCC", "sommet"));
  }
  ArcNum LIRE_M() const { return FM; }
  void ECRIRE_M(ArcNum Value) { FM = InRange(Value, GraphMaxArcs, "ECRIRE_M", "M"); }

  // The out-degree of X and the largest one unchecked, as the accessors above: for routines
  // that checked the graph and walk its own nodes. A degree is counted as arcs are: repeated
  // arcs give a node up to GraphMaxArcs of them, more than a Node holds.
  ArcNum Degree(Node X) const { return LIRE_HEAD(X + 1) - LIRE_HEAD(X); }
  ArcNum MaxDegree() const;
  // The out-degree of X, refused outside 1..n (the second side of a bipartite graph included).
  // These three read only X's own lists, and refuse them as CheckGraph does when they are
  // broken; a fault elsewhere is left to the routines, which check the whole graph.
  ArcNum OutDeg(Node X) const;
  ArcNum MaxOutDeg() const;
  // The in-degrees of nodes 1..n; refused, naming the node, when one is beyond what a Node
  // holds.
  void GetInDegrees(TNodeInfo& D) const;
  void GetSucc(Node X, TNodeInfo& S, Node& D) const;
  void GetOutArc(Node X, THead& S, Node& D) const;
  Node GraphLoops() const override;
  int32_t MaxOrder() const override { return GraphMaxNodes; }
  // Also refuses lists that break the invariants of a built graph: Head[1] = 1, Head never
  // decreasing, Head[n+1] = M + 1, every successor a node 1..n. A graph without nodes or
  // arcs has nothing to walk, whatever its heads (a new graph's are 0).
  void CheckGraph(const char* Routine) const override;

  // Simple form: every edge as two opposite arcs with equal costs, no loops, no multiple
  // arcs. Both keep the process-wide generator's seed across their hashing.
  void MakeGraphSimple(PTArcCost W1, PTArcCost W2, PTArcCost W3);
  bool GraphIsSimple(PTArcCost W1, PTArcCost W2, PTArcCost W3);
  // The subgraph induced by the nodes L[1..N]; its node i is the i-th smallest of them.
  PTR_T_GRAPHE_LISTE SubGraph(const TNodeInfo& L, Node N, PTArcCost W1, PTArcCost W2, PTArcCost W3,
                              PTArcCost U1, PTArcCost U2, PTArcCost U3) const;
  // A matrix graph of the same arcs, costs from W (1 when W is null), Empty marking no arc.
  PTR_T_GRAPHE_MATRICIEL UnPack(int32_t Empty, PTArcCost W) const;

  // Adjacency-list files (".GRA") and listings. A file that opens and is refused raises an
  // EFileError as ReadMatrix does; a graph that is not simple where the file says so, at no
  // line.
  void ReadGraph(const std::string& FileName, PTArcCost W1, PTArcCost W2, PTArcCost W3);
  void ReadAdjList(const TPTArcCost& W, CostNb Announced, CostNb Requested, Node& LastHead);
  void WriteGraph(std::ostream& F, PTArcCost W1, PTArcCost W2, PTArcCost W3, PTInverse Inv,
                  const std::string& Title, uint8_t Width, int32_t PageSize) const;
  void AffGraphs(TStringList& Lines, PTArcCost W1, PTArcCost W2, PTArcCost W3, PTInverse Inv,
                 const std::string& Title, uint8_t Width) const;

  // A random graph, each candidate arc kept with probability Prob, costs in CMin..CMax.
  void RandGraph(Node NX, Node NY, bool Simple, bool NoLoops, bool Layered, PTArcCost W,
                 int32_t CMin, int32_t CMax, double Prob, int32_t Seed, bool UseClock);

  // Searches. A tree is a predecessor array: P[s] = s, P[x] = the node x was first reached
  // from, 0 for a node never reached.
  void BFS(Node S, TNodeInfo& Num, TNodeInfo& P) const;
  void DFS(Node S, TNodeInfo& Num, TNodeInfo& P) const;
  // Entry 1 is (S, S); entries 2..NbArcs are the arcs lying on shortest paths (counted in
  // arcs) from S, Dist the distances in arcs.
  void BFSPath(Node S, Node& NbArcs, TNodeInfo& From, TNodeInfo& To, TNodeCost& Dist) const;
  // Every simple S-T path of at most MaxLen nodes, path r in row r, columns 1..Len[r].
  void DFSAllPath(Node S, Node T, Node& NbPaths, TNodeInfo& Len, NodeMatrix& Paths,
                  Node MaxLen) const;
  // One circuit: the arc from Circuit[Len] to Circuit[1] closes it; Len = 0 when none.
  void GetCircuit(TNodeInfo& Circuit, Node& Len) const;
  void AllCC(Node& NbComp, TNodeInfo& CC) const;
  // Components numbered in the order they are completed.
  void AllSCC(Node& NbComp, TNodeInfo& SCC) const;
  void Bipartite(bool& IsBip, TNodeInfo& Side) const;
  // Topological layers of the NX nodes; NL = 0 when there is a circuit.
  void GetLayers(Node& NL, TNodeInfo& Layer, TNodeInfo& Order) const;
  // R := the reverse graph; arc j of R reverses arc (*Inv)[j] of this graph.
  void BuildPreds(T_GRAPHE_LISTE& R, PTInverse Inv) const;

  // Shortest paths from S: V[x] the best length found (32767 when none), P the tree. A
  // target T stops the search once it is taken (T = 0: never).
  void DijHeap(const TArcCost& W, Node S, Node T, TNodeCost& V, TNodeInfo& P, int32_t Lim) const;
  void DijHeapFrom(const TArcCost& W, Node S, TNodeCost& V, TNodeInfo& P) const;
  void Dijkstra(const TArcCost& W, Node S, Node T, TNodeCost& V, TNodeInfo& P) const;
  // Arc costs must lie in 0..1023.
  void Bucket(const TArcCost& W, Node S, Node T, TNodeCost& V, TNodeInfo& P) const;
  void Bellman(const TArcCost& W, Node S, TNodeCost& V, TNodeInfo& P, bool& NegCircuit) const;
  // Both refuse a reachable circuit of negative cost.
  void Fifo(const TArcCost& W, Node S, TNodeCost& V, TNodeInfo& P) const;
  void Esopo(const TArcCost& W, Node S, TNodeCost& V, TNodeInfo& P) const;
  // All pairs; P[i][j] is the node before j on the best path from i.
  void Floyd(const TArcCost& W, CostMatrix& V, NodeMatrix& P, bool& NegCircuit) const;
  // Longest paths from Alpha in a layered graph with Alpha alone first and Omega alone last.
  void Schedule(const TArcCost& W, Node Alpha, Node Omega, TNodeCost& V, TNodeInfo& P) const;

  // K shortest loopless S-T paths: path 1 and at most K more, path r in row r of Paths with
  // Len[r] nodes and cost Cost[r]; returns the number of paths stored. W is changed during
  // the call and given back as it was.
  Node Yen(TArcCost& W, Node S, Node T, NodeMatrix& Paths, TNodeInfo& Len, TNodeCost& Cost, Node K,
           int32_t MaxCost) const;
  // Every loopless S-T path of the least cost, at most 20.
  void YenEq(TArcCost& W, Node S, Node T, NodeMatrix& Paths, TNodeInfo& Len, TNodeCost& Cost,
             Node& NbPaths, int32_t Lim) const;
  // As above; W = null stands for cost 1 on every arc.
  Node YenP(PTArcCost W, Node S, Node T, NodeMatrix& Paths, TNodeInfo& Len, TNodeCost& Cost, Node K,
            int32_t MaxCost) const;
  void YenEqP(PTArcCost W, Node S, Node T, NodeMatrix& Paths, TNodeInfo& Len, TNodeCost& Cost,
              Node& NbPaths, int32_t Lim) const;
  // Every maximal shortest path from S, in rows 1..NbPaths; W = null: cost 1 on every arc.
  void DijHeapK(PTArcCost W, Node S, TNodeCost& V, TNodeInfo& P, TNodeInfo& Len, NodeMatrix& Paths,
                Node& NbPaths) const;

  // ---- Flows, matching, trees, Euler walks and colourings ----
  // The flow routines work on a directed graph: s and t in 1..n and distinct, per-arc
  // capacities Cap, costs W and the flow X written by the routine (32767 = unlimited room).
  void Augment(Node s, Node t, TArcCost& X, const TNodeCost& Delta, const THead& ArcTo,
               const TNodeInfo& Pred) const;
  void Fulkerson(const TArcCost& Cap, Node s, Node t, int32_t& FlowVal, TArcCost& X) const;
  void Scaling(const TArcCost& Cap, Node s, Node t, int32_t& FlowVal, TArcCost& X) const;
  void Ahuja(const TArcCost& Cap, Node s, Node t, int32_t& FlowVal, TArcCost& X) const;
  // A minimum-cost flow of value F, or of the largest value below F that can be reached.
  void Busacker(const TArcCost& Cap, const TArcCost& W, Node s, Node t, int32_t F, int32_t& FlowVal,
                int32_t& CostVal, TArcCost& X) const;
  // Returns when X is a valid flow of value F from s to t, else raises the first violation.
  void CheckFlow(const TArcCost& Cap, Node s, Node t, int32_t F, const TArcCost& X) const;

  // Bipartite graphs: a maximum matching; the source-sink network of a cost matrix, built
  // into this (empty) graph.
  void BipMatch(Node& NbMatched, TNodeInfo& Mate) const;
  void MakeNetwork(const T_GRAPHE_MATRICIEL& Mat, TArcCost& Cap, TArcCost& W, Node& s, Node& t);

  // Minimum spanning forest and tree (Simple graphs), minimum arborescence rooted at r.
  void Kruskal(const TArcCost& W, int32_t& TotalCost, Node& NbEdges, TNodeInfo& From,
               TNodeInfo& To) const;
  void Prim(const TArcCost& W, int32_t& TotalCost, Node& NbEdges, TNodeInfo& From,
            TNodeInfo& To) const;
  void Edmonds(const TArcCost& W, Node r, int32_t& TotalCost, TNodeInfo& P) const;

  // Euler walks into positions 1..Len; the directed postman tour of least cost.
  void EulerChain(bool& Found, TSucc& Chain, ArcNum& Len) const;
  void EulerPath(bool& Found, TSucc& Path, ArcNum& Len) const;
  void Postman(const TArcCost& W, TSucc& Tour, ArcNum& Len, int32_t& TotalCost) const;

  // Node colourings: Color[x] in 1..NC, neighbours read as out-arcs.
  void SeqColor(const TNodeInfo& Order, TNodeInfo& Color, Node& NC) const;
  void FFS(TNodeInfo& Color, Node& NC) const;
  void LFS(TNodeInfo& Color, Node& NC) const;
  void SLS(TNodeInfo& Color, Node& NC) const;
  void LFOrder(TNodeInfo& Order) const;
  void SLOrder(TNodeInfo& Order, TNodeInfo& Deg) const;
  Node BS1() const;
  Node BS2() const;
  Node BS3() const;
  void Check(const TNodeInfo& Color, Node NC) const;
  void DSatur(TNodeInfo& Color, Node& NC) const;
  // Searches for colourings with fewer colours.
  void Local(TNodeInfo& Color, Node& NC) const;
  void SimAnS(TStringList& Log, int32_t NbSteps, double T0, double Alpha, double Tmin, int32_t Seed,
              bool UseClock, TNodeInfo& Color, Node& NC, int32_t& Iter) const;
  void TabuCol(int32_t TabuLen, int32_t MaxIter, TNodeInfo& Color, Node& NC, int32_t& Iter) const;
  void Backtrack(int32_t MaxNodes, TNodeInfo& Color, Node& NC, int32_t& Nodes) const;

protected:
  // V[1..n] := 32767 and P[1..n] := 0, then V[S] := 0 and P[S] := S.
  void InitLabels(Node S, TNodeCost& V, TNodeInfo& P) const;
  // Cursor[x] := Head[x] over 0..n+1: the next arc of each node that a search tries.
  void ResetCursors(THead& Cursor) const;

private:
  // Refuses X or its lists as CheckGraph and CheckNode do, in the time of X's degree when
  // they are sound.
  void CheckNodeLists(Node X, const char* Routine) const;
  // Refuses X when its arcs would not fit the 1..1000 of the accessors' output arrays.
  void CheckFitsNodeArray(Node X, const char* Routine) const;
  // Count, a degree of node X, as a Node; refused for Routine when a Node cannot hold it.
  Node DegreeAsNode(ArcNum Count, Node X, const char* Routine) const;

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
  int32_t MaxOrder() const override { return MaxNode; }
  Node LastCol() const { return LIRE_NY() > 0 ? LIRE_NY() : LIRE_NX(); }
  ArcNum MatrixArcs() const;

  // A list graph of the same arcs, both directions for a bipartite matrix; W receives the
  // costs when not null.
  PTR_T_GRAPHE_LISTE Pack(PTArcCost W) const;
  bool MatrixIsSimple() const;
  void MakeMatrixSimple();
  // Rows i with A[i, J] <> 0, J a column 1..LastCol.
  int32_t FindDegreeOfOne(int32_t J) const;
  // B x A, B indexed from 0 and A from 1.
  aiarray MultiplyWithMat1(const aiarray& B) const;
  // 1 when B[i-1][j-1] = A[i, j] for all i, j in 1..NX, else 0.
  int32_t CompareWithMat(const aiarray& B) const;

  // Graph matrix files (".MAT") and listings. A file that opens and is refused raises an
  // EFileError of the file at the line read last (0 when the library error's text ends with it),
  // carrying the library error. A header "M=0" without rows after it, as the listing of a
  // matrix without arcs has, gives a matrix of NoArc entries.
  void ReadMatrix(const std::string& FileName);
  void WriteMatrix(std::ostream& F, const std::string& Title, uint8_t Width,
                   int32_t PageSize) const;
  void AffMatrixs(TStringList& Lines, const std::string& Title, uint8_t Width) const;

  // A random cost matrix, each candidate arc kept with probability Prob.
  void RandMatrix(Node NX, Node NY, bool Simple, bool NoLoops, bool Layered, int32_t CMin,
                  int32_t CMax, int32_t RNoArc, double Prob, int32_t Seed, bool UseClock);

  // ---- Assignment and travelling-salesman tours ----
  // A minimum-cost assignment of the bipartite matrix, with as many pairs as it allows.
  void Assignment(Node& NbAssigned, int32_t& TotalCost, TNodeInfo& Mate) const;
  // Tours of nodes 1..NX in Tour[1..NX+1], starting and ending at node 1.
  void NearestNeib(TNodeInfo& Tour, int32_t& Cost) const;
  void NearestIns(TNodeInfo& Tour, int32_t& Cost) const;
  void FarthestIns(TNodeInfo& Tour, int32_t& Cost) const;
  void BestIns(TNodeInfo& Tour, int32_t& Cost) const;
  void TwoOpt(TNodeInfo& Tour, int32_t& Cost) const;
  void SimAn(uint8_t NbSteps, int32_t Seed, double T0, double Alpha, double Tmin, bool UseClock,
             TNodeInfo& Tour, int32_t& Cost, int32_t& Iter) const;
  void Tabu(int32_t TabuLen, int32_t MaxIter, int32_t MaxNoImprove, TNodeInfo& Tour, int32_t& Cost,
            int32_t& Iter) const;

private:
  // Row I of a matrix file: its label when it has one, then LastCol values and nothing more.
  // False, reading nothing, when no data line is left.
  bool ReadMatrixRow(Node I);
  void RefuseMoreRows();
  // A tour needs NX + 1 positions: a matrix of MaxNode nodes is refused by the tour routines.
  void CheckTourRoom(const std::string& Routine) const;

  std::unique_ptr<CostMatrix> FA = NewGraphArray<CostMatrix>();
  int32_t FNoArc = 0;
};

// The console paging waits through this hook, which shows the prompt and waits for the
// user. The default writes the prompt as a line on standard output and reads a line from
// standard input, the end of the input meaning "go on".
using TGraphPromptHook = std::function<void(const std::string& Prompt)>;
// Installs Hook (the console default when empty) and returns the one it replaces.
TGraphPromptHook SetGraphPromptHook(TGraphPromptHook Hook);

} // namespace pardel
