// The page's end of the shell's bridge: defines zorBridgeManager, finds the
// channel the web view offers, sends the start message and calls the
// shell's services over HTTP.
//
// Channels: the native view offers window.nativeChannel.postMessage(text);
// the built-in view is reached by navigations to the reserved prefixes of
// bridge.json (shared with the shell), followed by "?q=" and the
// URI-encoded JSON text of the record.
(function (global) {
    "use strict";

    var scriptUrl = document.currentScript ? document.currentScript.src : global.location.href;
    var settings = null;
    var pendingStart = null;
    var navigations = [];
    var navigating = false;
    var startListeners = [];

    function nativeChannel() {
        var c = global.nativeChannel;
        return c && typeof c.postMessage === "function" ? c : null;
    }

    // Navigations of the built-in channel go one at a time, so that none
    // replaces another before the shell has seen it.
    function navigate(address) {
        navigations.push(address);
        pump();
    }

    function pump() {
        if (navigating || navigations.length === 0) return;
        navigating = true;
        global.location.href = navigations.shift();
        setTimeout(function () { navigating = false; pump(); }, 50);
    }

    function send(prefixName, record) {
        var text = JSON.stringify(record);
        var channel = nativeChannel();
        if (channel) {
            channel.postMessage(text);
            return;
        }
        if (!settings) {
            console.error("zorBridgeManager: no channel to the shell");
            return;
        }
        navigate(settings[prefixName] + "?q=" + encodeURIComponent(text));
    }

    function loadSettings(done) {
        var xhr = new XMLHttpRequest();
        xhr.onload = function () {
            try { settings = JSON.parse(xhr.responseText); } catch (e) { settings = null; }
            done();
        };
        xhr.onerror = function () { done(); };
        xhr.open("GET", new URL("bridge.json", scriptUrl).href);
        xhr.send();
    }

    var manager = {
        startupData: null,
        baseUrl: null,

        // Sends the start message; `listener` (optional) gets the startup
        // data and the base address when the shell answers.
        start: function (startData, listener) {
            if (listener) startListeners.push(listener);
            var message = { uri: "#zorBridgeManager/start", rq: startData || {} };
            if (nativeChannel()) {
                send("messagePrefix", message);
                return;
            }
            if (pendingStart) { pendingStart = message; return; }
            pendingStart = message;
            loadSettings(function () { send("messagePrefix", pendingStart); pendingStart = null; });
        },

        // Posts `request` as JSON to the service's action; resolves with the
        // reply value, rejects with the HTTP status on 404 or 500.
        call: function (service, action, request) {
            if (!manager.baseUrl) return Promise.reject(new Error("bridge not started"));
            return fetch(manager.baseUrl + service + "/" + action, {
                method: "POST",
                headers: { "Content-Type": "application/json" },
                body: JSON.stringify(request === undefined ? null : request)
            }).then(function (response) {
                if (!response.ok) throw new Error("HTTP " + response.status);
                return response.json();
            });
        },

        // The page's handler of the shell's calls: function (call) -> result.
        onLocalCall: function () { return null; },

        _onStarCallBack: function (args) {
            manager.startupData = args[0];
            manager.baseUrl = args[1];
            startListeners.forEach(function (l) { l(args[0], args[1]); });
        },

        _localSinchCall: function (call) {
            var rs = null;
            try { rs = manager.onLocalCall(call); } catch (e) { console.error(e); }
            var response = { callid: call.callid, rs: rs === undefined ? null : rs };
            if (!nativeChannel() && settings) send("responsePrefix", response);
            return response;
        }
    };

    global.zorBridgeManager = manager;
})(window);
