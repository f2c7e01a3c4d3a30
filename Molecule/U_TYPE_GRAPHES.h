// Index and array types of the graph library. The arrays are fixed-size and large (a
// cost matrix is 4 MB), so they are always allocated on the heap and passed by reference.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace pardel {

using Node = uint16_t;   // 0..1000; 0 means "no node"
using ArcNum = int32_t;  // 0..99901; 0 means "no arc"
using NodeEns = uint8_t; // 0..251
using CostNb = uint8_t;  // 0..3
using BuckNo = uint16_t; // 0..1023

inline constexpr Node MaxNode = 1000;
inline constexpr ArcNum MaxArcNum = 99901;
// Capacity of a graph: Head[n+1] and the sentinel M+1 must stay inside the index ranges.
inline constexpr int GraphMaxNodes = 999;
inline constexpr ArcNum GraphMaxArcs = 99900;

using TNodeCost = std::array<int32_t, MaxNode + 1>;
using TNodeInfo = std::array<Node, MaxNode + 1>;
using TNodeBool = std::array<bool, MaxNode + 1>;
using TArcCost = std::array<int32_t, MaxArcNum + 1>;
using TInverse = std::array<ArcNum, MaxArcNum + 1>;
using THead = std::array<ArcNum, MaxNode + 1>;
using TSucc = std::array<Node, MaxArcNum + 1>;
using CostMatrix = std::array<std::array<int32_t, MaxNode + 1>, MaxNode + 1>;
using NodeMatrix = std::array<std::array<Node, MaxNode + 1>, MaxNode + 1>;
using PathMatrix = std::array<std::array<Node, 20>, 20>;

using PTNodeInfo = TNodeInfo*;
using PTArcCost = TArcCost*;
using PTInverse = TInverse*;
using PTSucc = TSucc*;
// Up to three cost arrays, entries 1..3; entry 0 is never read.
using TPTArcCost = std::array<PTArcCost, 4>;

class T_GRAPHE;
class T_GRAPHE_LISTE;
class T_GRAPHE_MATRICIEL;
// A newly allocated graph handed to the caller, who owns it.
using PTR_T_GRAPHE = std::unique_ptr<T_GRAPHE>;
using PTR_T_GRAPHE_LISTE = std::unique_ptr<T_GRAPHE_LISTE>;
using PTR_T_GRAPHE_MATRICIEL = std::unique_ptr<T_GRAPHE_MATRICIEL>;

// The colouring routines print their trace lines only when this is true.
inline constexpr bool TRACE = false;

// A zero-filled array on the heap.
template <class T> std::unique_ptr<T> NewGraphArray() {
  return std::make_unique<T>();
}

} // namespace pardel
