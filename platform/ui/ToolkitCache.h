// Per-process caches of toolkit objects that many windows share (tool pictures, window icons):
// each is drawn once and let go when the toolkit shuts down, while it still can free it.
#pragma once

#include <functional>

class CToolkitCache {
public:
    // The cache named by `Tag`, of type `Map`; emptied at the toolkit's shutdown.
    template <class Tag, class Map>
    static Map& Get()
    {
        static Map s_map;
        [[maybe_unused]] static const bool s_bRegistered = (OnShutdown([] { s_map.clear(); }), true);
        return s_map;
    }

private:
    static void OnShutdown(std::function<void()> clear);
};
