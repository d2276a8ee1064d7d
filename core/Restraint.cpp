/*
 * Stores the parameter type of a restraint, the root type by default, and supplies a cost of zero
 * for subclasses that do not override it.
 */
#include "core/Restraint.h"

namespace Varnex
{

Restraint::Restraint() : mpRefParType(gRootParType) {}

Restraint::Restraint(const RefParType* type) : mpRefParType(type) {}

const RefParType* Restraint::GetType() const
{
   return mpRefParType;
}

void Restraint::SetType(const RefParType* type)
{
   mpRefParType = type;
}

float Restraint::GetLogLikelihood() const
{
   return 0;
}

} // namespace Varnex
