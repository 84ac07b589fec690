// The union-find of the HDBSCAN method.
#include <gtest/gtest.h>

#include "cluster/hdbscan.h"
#include "topology/types.h"

using namespace vf;

namespace {

TEST(Hdbscan, FindCompressesPaths) {
    // Element 3 reaches the root 0 through 2 and 1; afterwards 2 and 3 must point straight at 0.
    std::vector<std::uint32_t> parent{0, 0, 1, 2};
    EXPECT_EQ(Cluster::hdbscan::find(parent, 3), 0u);
    EXPECT_EQ(parent, (std::vector<std::uint32_t>{0, 0, 0, 0}));
    EXPECT_THROW(Cluster::hdbscan::find(parent, 4), KernelError);
}

}  // namespace
