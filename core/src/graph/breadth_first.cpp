/*
 * Breadth-first searches over an adjacency and the answers built on them: depths, eccentricities,
 * a shortest path, components and two-colouring. The first three run on a reusable search object
 * whose queue doubles as its list of visited vertices; the others keep their own queue and marks.
 * Searches from many sources are spread over workers, each running search having its own object,
 * while the adjacency is shared and only read. The largest eccentricity is found by narrowing
 * bounds instead of searching from every source.
 */
#include "graph/breadth_first.h"

#include <algorithm>
#include <climits>

#include "utilities/parallel.h"
#include "utilities/interrupt.h"

namespace vf::graph {

// Clears the previous search first, so one object can serve many sources. A source of kNone leaves
// nothing visited. The search stops when the target leaves the queue, not when it is first met, so
// vertices queued by then stay visited with correct depths although their rows were not read.
void BreadthFirst::run(const Adjacency& a, std::uint32_t s, std::uint32_t target) {
    reset();
    if (s == kNone) return;
    depth_[s] = 0;
    queue_[count_++] = s;
    for (std::size_t head = 0; head < count_; ++head) {
        const std::uint32_t u = queue_[head];
        if (u == target) return;
        const std::int32_t next = depth_[u] + 1;
        for (std::uint32_t w : a.row(u)) {
            if (depth_[w] >= 0) continue;
            depth_[w] = next;
            queue_[count_++] = w;
        }
    }
}

// Only the queued vertices have a depth set, so the cost follows the size of the last search, not
// of the graph.
void BreadthFirst::reset() noexcept {
    for (std::size_t i = 0; i < count_; ++i) depth_[queue_[i]] = -1;
    count_ = 0;
}

// Sources per piece: about eight pieces per worker, but no more than 2^22 units of work in a
// piece, and at least one source. With 1000 vertices and 6000 row entries a search counts 7001,
// which caps a piece at 599; 1000 sources on 4 workers then give 1000 / 32 = 31.
std::size_t search_grain(const Adjacency& a, std::size_t sources) {
    const std::size_t per_search = a.vertex_count() + a.targets.size() + 1;
    const std::size_t shortest = std::max<std::size_t>(1, (std::size_t{1} << 22) / per_search);
    return std::clamp<std::size_t>(sources / (8 * parallel::worker_count()), 1, shortest);
}

std::vector<std::int32_t> depth_map(const Adjacency& a, std::uint32_t source) {
    std::vector<std::int32_t> out(a.vertex_count(), -1);
    if (source == kNone) return out;
    BreadthFirst search(a.vertex_count());
    search.run(a, source);
    for (std::uint32_t v : search.visited()) out[v] = search.depth(v);
    return out;
}

std::vector<std::int32_t> eccentricities(const Adjacency& a, const std::vector<std::uint32_t>& sources) {
    const std::size_t n = a.vertex_count();
    // Each distinct source once; vertices located at an earlier vertex share its answer.
    std::vector<std::uint8_t> wanted(n, 0);
    std::vector<std::uint32_t> distinct;
    for (std::uint32_t s : sources)
        if (s != kNone && !wanted[s]) wanted[s] = 1, distinct.push_back(s);
    std::vector<std::int32_t> of_source(n, -1);
    // The reduction's value is a dummy; the results go into of_source. Sources are distinct, so no
    // two pieces write the same element and no lock is needed.
    parallel::reduce_in_pieces(
        distinct.size(), search_grain(a, distinct.size()),
        [&](std::size_t begin, std::size_t end) {
            BreadthFirst search(n);
            for (std::size_t i = begin; i < end; ++i) {
                interrupt::poll();
                search.run(a, distinct[i]);
                of_source[distinct[i]] = search.eccentricity();  // each piece writes its own sources
            }
            return 0;
        },
        [](int, int) { return 0; });
    std::vector<std::int32_t> out;
    out.reserve(sources.size());
    // One answer per requested source, in request order and with repeats; -1 stands for a source
    // that was not located.
    for (std::uint32_t s : sources) out.push_back(s == kNone ? -1 : of_source[s]);
    return out;
}

namespace {

// Bounds on the eccentricities of the vertices of one component, narrowed by
// every search: a search from u with eccentricity e at depth d from w gives
// max(d, e - d) <= ecc(w) <= e + d. A vertex whose upper bound does not exceed
// the best value found cannot raise it and needs no search of its own.
class EccentricityBounds {
public:
    EccentricityBounds(const Adjacency& a, const std::vector<std::uint8_t>& is_source)
        : a_(a), is_source_(is_source), lower_(a.vertex_count(), 0), upper_(a.vertex_count(), INT32_MAX) {}

    std::int32_t best() const noexcept { return best_; }

    // The largest eccentricity among the sources of the component that the
    // search `first` (already run) reached. One search per round while the
    // bounds rule vertices out; where a round rules out none but its own
    // picks (a cycle, say), the rounds grow to several searches side by side.
    void component(BreadthFirst& first, std::vector<BreadthFirst>& searches) {
        // The visited list of `first` has to be read before absorb, which resets that search.
        active_.clear();
        for (std::uint32_t v : first.visited())
            if (is_source_[v]) active_.push_back(v);
        const std::size_t n = a_.vertex_count();
        const std::size_t most = first.visited().size() > 4096 ? parallel::worker_count() : 1;
        absorb(first);
        bool by_upper = true;
        std::size_t batch = 1;
        // This ends because each pick drops out: its own depth is 0, so its upper bound falls to
        // its eccentricity, which best_ has already reached. On a path of five vertices, all
        // sources, searches from both ends and then the middle suffice: the middle one brings the
        // remaining upper bounds to 3 or less, below the best of 4.
        while (!active_.empty()) {
            interrupt::poll();
            const std::size_t k = std::min(batch, active_.size());
            while (searches.size() < k) searches.emplace_back(n);
            std::partial_sort(active_.begin(), active_.begin() + static_cast<std::ptrdiff_t>(k), active_.end(),
                              [&](std::uint32_t u, std::uint32_t v) { return preferred(u, v, by_upper); });
            picks_.assign(active_.begin(), active_.begin() + static_cast<std::ptrdiff_t>(k));
            parallel::for_each_in_pieces(k, 1, [&](std::size_t i) { searches[i].run(a_, picks_[i]); });
            const std::size_t before = active_.size();
            // Absorbed one after another, since the bounds, best_ and active_ are shared.
            for (std::size_t i = 0; i < k; ++i) absorb(searches[i]);
            batch = before - active_.size() > k ? 1 : std::min(2 * batch, most);
            by_upper = !by_upper;
        }
    }

private:
    // Larger upper bounds first, or smaller lower bounds first; then higher
    // degree, then lower position.
    bool preferred(std::uint32_t u, std::uint32_t v, bool by_upper) const noexcept {
        // The final tie-break on position makes this a strict total order, so the picks do not
        // depend on how the sort treats equals.
        if (by_upper && upper_[u] != upper_[v]) return upper_[u] > upper_[v];
        if (!by_upper && lower_[u] != lower_[v]) return lower_[u] < lower_[v];
        if (a_.degree(u) != a_.degree(v)) return a_.degree(u) > a_.degree(v);
        return u < v;
    }

    void absorb(BreadthFirst& search) {
        const std::int32_t e = search.eccentricity();
        best_ = std::max(best_, e);
        for (std::uint32_t w : search.visited()) {
            const std::int32_t d = search.depth(w);
            lower_[w] = std::max({lower_[w], d, e - d});
            // Summed in 64 bits, because two depths near the 32-bit limit would overflow.
            upper_[w] = static_cast<std::int32_t>(std::min<std::int64_t>(upper_[w], std::int64_t{e} + d));
            // A lower bound counts towards the result only for a source; another vertex may lie
            // further out than any source does.
            if (is_source_[w]) best_ = std::max(best_, lower_[w]);
        }
        search.reset();
        std::erase_if(active_, [&](std::uint32_t w) { return upper_[w] <= best_; });
    }

    const Adjacency& a_;
    const std::vector<std::uint8_t>& is_source_;
    std::vector<std::int32_t> lower_, upper_;
    std::vector<std::uint32_t> active_, picks_;
    std::int32_t best_ = 0;
};

}  // namespace

// Runs one first search per component that holds a source with neighbours, then lets the bounds
// finish it. The best value carries over, so a later component that cannot beat it is dropped
// after its first search. The result is 0 when no source has a neighbour.
std::int32_t largest_eccentricity(const Adjacency& a, const std::vector<std::uint32_t>& sources) {
    const std::size_t n = a.vertex_count();
    std::vector<std::uint8_t> is_source(n, 0);
    for (std::uint32_t s : sources)
        if (s != kNone) is_source[s] = 1;
    EccentricityBounds bounds(a, is_source);
    std::vector<BreadthFirst> searches;
    BreadthFirst first(n);
    std::vector<std::uint8_t> seen(n, 0);
    for (std::uint32_t v = 0; v < n; ++v) {
        if (!is_source[v] || seen[v] || a.degree(v) == 0) continue;  // a lone vertex has eccentricity 0
        first.run(a, v);
        // Marked before component(), which resets `first`; without the marks, each further source
        // would start its component again.
        for (std::uint32_t w : first.visited()) seen[w] = 1;
        bounds.component(first, searches);
    }
    return bounds.best();
}

// Both ends must be valid positions, as they index the arrays unchecked. The path runs from s to t
// inclusive, is just s when the two are equal, and is empty when t is not reached. Among equally
// short paths, queue and row order decide, because a vertex keeps the parent that met it first.
std::vector<std::uint32_t> breadth_first_path(const Adjacency& a, std::uint32_t s, std::uint32_t t) {
    const std::size_t n = a.vertex_count();
    std::vector<std::uint32_t> parent(n, kNone);
    std::vector<std::uint8_t> visited(n, 0);
    std::vector<std::uint32_t> queue;
    queue.push_back(s);
    visited[s] = 1;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const std::uint32_t u = queue[head];
        if (u == t) break;
        for (std::uint32_t w : a.row(u)) {
            if (visited[w]) continue;
            visited[w] = 1;
            parent[w] = u;
            queue.push_back(w);
        }
    }
    if (!visited[t]) return {};
    std::vector<std::uint32_t> path;
    for (std::uint32_t v = t; v != s; v = parent[v]) path.push_back(v);
    path.push_back(s);
    std::reverse(path.begin(), path.end());
    return path;
}

// Components come in order of their lowest vertex, each in breadth-first order from it. The list
// being built is also the queue, so its size is read anew at each step. A vertex without
// neighbours forms a component of its own.
std::vector<std::vector<std::uint32_t>> connected_components(const Adjacency& a) {
    const std::size_t n = a.vertex_count();
    std::vector<std::uint8_t> visited(n, 0);
    std::vector<std::vector<std::uint32_t>> out;
    for (std::uint32_t s = 0; s < n; ++s) {
        if (visited[s]) continue;
        std::vector<std::uint32_t> component{s};
        visited[s] = 1;
        for (std::size_t head = 0; head < component.size(); ++head)
            for (std::uint32_t w : a.row(component[head]))
                if (!visited[w]) visited[w] = 1, component.push_back(w);
        out.push_back(std::move(component));
    }
    return out;
}

// Colours each component alternately from its lowest vertex and fails when neighbours share a
// colour. In a triangle, vertex 0 gets 0, vertices 1 and 2 both get 1, and the row of 1 then finds
// 2 with the same colour. A graph without edges passes.
bool is_bipartite(const Adjacency& a) {
    const std::size_t n = a.vertex_count();
    std::vector<std::int8_t> colour(n, -1);
    std::vector<std::uint32_t> queue;
    for (std::uint32_t s = 0; s < n; ++s) {
        if (colour[s] >= 0) continue;
        colour[s] = 0;
        queue.assign(1, s);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::uint32_t u = queue[head];
            for (std::uint32_t w : a.row(u)) {
                if (colour[w] < 0) colour[w] = static_cast<std::int8_t>(1 - colour[u]), queue.push_back(w);
                else if (colour[w] == colour[u]) return false;
            }
        }
    }
    return true;
}

}  // namespace vf::graph
