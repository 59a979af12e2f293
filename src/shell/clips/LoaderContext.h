#pragma once

// How a ContentLoader loads, passed on to the platform: with
// checkPolicyFile the platform is asked for the cross-domain policy file of
// the content's host ("crossdomain.xml" at its root) before the load.
struct LoaderContext {
    bool checkPolicyFile = false;
};
