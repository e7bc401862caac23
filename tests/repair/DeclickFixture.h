#pragma once
// An open document made from generated samples for the repair tests, with
// the declick parameters at their start values.
#include "repair/Declick.h"
#include "support/DocumentFixture.h"

namespace vornel::test {

class DeclickTest : public DocumentTest {
protected:
    DeclickParams params;
};

} // namespace vornel::test
