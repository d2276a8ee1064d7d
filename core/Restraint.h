#ifndef VARNEX_CORE_RESTRAINT_H
#define VARNEX_CORE_RESTRAINT_H

#include "core/RefParType.h"

namespace Varnex
{

// Anything with a parameter type that contributes a cost (a log-likelihood) from its own state.
class Restraint
{
public:
   Restraint();
   explicit Restraint(const RefParType* type);
   virtual ~Restraint() = default;
   virtual const RefParType* GetType() const;
   virtual void SetType(const RefParType* type);
   // Nothing costs anything unless a subclass says so.
   virtual float GetLogLikelihood() const;

private:
   const RefParType* mpRefParType;
};

} // namespace Varnex

#endif
