/*
 * Registers the component with the shared disaster fields and adds none.
 */
#include "disasters/DPlague.h"

BS_COMPONENT(DPlague, [](bs::TypeBuilder<DPlague>& t) { DisasterBehaviour::DescribeFields(t); });
