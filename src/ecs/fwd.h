#pragma once

namespace corvane::coordinator { class instance; }
namespace corvane::archetype { class instance; class manager; }
namespace corvane::vm { class instance; struct PoolDetails; }
namespace corvane::component { struct info; class manager; struct entity; }
namespace corvane::entity { struct info; }
namespace corvane::event { class manager; }
namespace corvane::system { class manager; }
namespace corvane::query { struct instance; }
