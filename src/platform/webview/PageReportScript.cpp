/*
 * Supplies the JavaScript that turns a page's console calls, errors, unhandled rejections and
 * failed resource loads into JSON texts for a native object. Each wrapped console method builds
 * its report first and then calls the original; a filter that returns null, as for a passing
 * assert, skips only the report. Everything goes through `send`, which queues texts until the
 * callback pushed onto `ready` sets `port` and empties the queue in order. `stringify` is taken at
 * the start, so a page that later replaces `JSON.stringify` does not change the reports. `seen`
 * holds just the containers on the current path, so an object listed twice side by side is not
 * `[Circular]`.
 */
#include "platform/webview/PageReportScript.h"

namespace platform {

namespace {

// Reports queue until the channel is connected. A preview follows a
// browser console's one-line form: strings inside a value in quotes and
// cut, containers two levels deep, at most MAX_ITEMS entries each, cycles
// as [Circular], the whole cut at MAX_PREVIEW characters.
const char *const SCRIPT = R"JS(
(function (ready) {
    var MAX_DEPTH = 2, MAX_ITEMS = 100, MAX_TEXT = 200, MAX_PREVIEW = 1000;
    var queue = [], port = null;
    var stringify = JSON.stringify;
    function send(report) {
        var text;
        try { text = stringify(report); } catch (e) { return; }
        if (port) port.report(text); else queue.push(text);
    }
    ready.push(function (objects) {
        port = objects.pageReports;
        queue.forEach(function (t) { port.report(t); });
        queue = [];
    });
    function cut(text, max) { return text.length > max ? text.slice(0, max - 1) + '\u2026' : text; }
    function key(k) { return /^[A-Za-z_$][\w$]*$/.test(k) ? k : "'" + k + "'"; }
    function preview(v, depth, seen) {
        var t = typeof v;
        if (v === null) return 'null';
        if (t === 'undefined') return 'undefined';
        if (t === 'string') return depth === 0 ? v : "'" + cut(v, MAX_TEXT) + "'";
        if (t === 'number') return Object.is(v, -0) ? '-0' : String(v);
        if (t === 'bigint') return String(v) + 'n';
        if (t === 'boolean') return String(v);
        if (t === 'symbol') return v.toString();
        if (t === 'function') return '\u0192 ' + (v.name || 'anonymous') + '()';
        if (seen.indexOf(v) >= 0) return '[Circular]';
        if (v instanceof Error) return String(v.name) + ': ' + String(v.message);
        if (v instanceof Date) return isNaN(v.getTime()) ? 'Invalid Date' : v.toISOString();
        if (v instanceof RegExp) return String(v);
        if (typeof Element !== 'undefined' && v instanceof Element)
            return v.tagName.toLowerCase() + (v.id ? '#' + v.id : '')
                + (typeof v.className === 'string' && v.className ? '.' + v.className.trim().split(/\s+/).join('.') : '');
        var isArray = Array.isArray(v), isMap = v instanceof Map, isSet = v instanceof Set;
        var name = '';
        try {
            var c = v.constructor;
            if (!isArray && !isMap && !isSet && c && c.name && c.name !== 'Object') name = c.name + ' ';
        } catch (e) {}
        if (depth >= MAX_DEPTH)
            return isArray ? 'Array(' + v.length + ')' : isMap ? 'Map(' + v.size + ')' : isSet ? 'Set(' + v.size + ')' : name + '{\u2026}';
        seen.push(v);
        var parts = [], more = false;
        function add(f) {
            if (parts.length >= MAX_ITEMS) { more = true; return; }
            try { parts.push(f()); } catch (e) { parts.push('[Exception]'); }
        }
        try {
            if (isArray) {
                for (var i = 0; i < v.length && !more; i++)
                    add(function () { return i in v ? preview(v[i], depth + 1, seen) : 'empty'; });
            } else if (isMap) {
                v.forEach(function (val, k) { add(function () { return preview(k, depth + 1, seen) + ' => ' + preview(val, depth + 1, seen); }); });
            } else if (isSet) {
                v.forEach(function (val) { add(function () { return preview(val, depth + 1, seen); }); });
            } else {
                Object.keys(v).forEach(function (k) { add(function () { return key(k) + ': ' + preview(v[k], depth + 1, seen); }); });
            }
        } catch (e) {}
        seen.pop();
        if (more) parts.push('\u2026');
        var body = parts.join(', ');
        if (isArray) return '(' + v.length + ') [' + body + ']';
        if (isMap) return 'Map(' + v.size + ') {' + body + '}';
        if (isSet) return 'Set(' + v.size + ') {' + body + '}';
        return name + '{' + body + '}';
    }
    function argument(v) {
        if (typeof v === 'string') return v;
        if (v instanceof Error) return { name: String(v.name), message: String(v.message), stack: String(v.stack || '') };
        return cut(preview(v, 0, []), MAX_PREVIEW);
    }
    function report(level, at, args) {
        try { send({ kind: 'console', level: level, at: at, args: Array.prototype.map.call(args, argument) }); } catch (e) {}
    }
    function wrap(method, level, filter) {
        var original = console[method];
        if (typeof original !== 'function') return;
        console[method] = function () {
            // The caller's frames: a stack made here holds "Error", this
            // function, then them.
            var frames = String(new Error().stack || '').split('\n').slice(2);
            var args = filter ? filter(arguments, frames) : arguments;
            if (args) report(level, frames[0] || '', args);
            return original.apply(console, arguments);
        };
    }
    function label(args) { return args.length && args[0] !== undefined ? String(args[0]) : 'default'; }
    function rest(args, first) { return first.concat(Array.prototype.slice.call(args, 1)); }
    var counts = {}, timers = {};
    wrap('log', 'log'); wrap('info', 'info'); wrap('warn', 'warn'); wrap('error', 'error'); wrap('debug', 'debug');
    wrap('dir', 'log'); wrap('dirxml', 'log'); wrap('table', 'log'); wrap('group', 'log'); wrap('groupCollapsed', 'log');
    wrap('assert', 'error', function (args) { return args[0] ? null : rest(args, ['Assertion failed:']); });
    wrap('count', 'log', function (args) {
        var l = label(args);
        counts[l] = (counts[l] || 0) + 1;
        return [l + ': ' + counts[l]];
    });
    wrap('countReset', 'log', function (args) { counts[label(args)] = 0; return null; });
    wrap('time', 'log', function (args) { timers[label(args)] = performance.now(); return null; });
    function elapsed(args, end) {
        var l = label(args);
        if (!(l in timers)) return ["Timer '" + l + "' does not exist"];
        var text = l + ': ' + (performance.now() - timers[l]) + ' ms';
        if (end) delete timers[l];
        return rest(args, [text]);
    }
    wrap('timeLog', 'log', function (args) { return elapsed(args, false); });
    wrap('timeEnd', 'log', function (args) { return elapsed(args, true).slice(0, 1); });
    wrap('trace', 'log', function (args, frames) {
        var list = Array.prototype.slice.call(args);
        var trace = new Error('');
        trace.name = 'console.trace';
        trace.stack = ['console.trace'].concat(frames).join('\n');
        list.push(trace);
        return list;
    });
    window.addEventListener('error', function (e) {
        var t = e.target;
        if (t && t !== window && t.tagName) {
            send({ kind: 'resource', tag: t.tagName.toLowerCase(), url: String(t.src || t.href || t.currentSrc || '') });
            return;
        }
        var err = e.error;
        send({ kind: 'error', message: String(e.message), url: String(e.filename || ''), line: e.lineno || 0,
               column: e.colno || 0, stack: err && err.stack ? String(err.stack) : '' });
    }, true);
    window.addEventListener('unhandledrejection', function (e) {
        var r = e.reason;
        send({ kind: 'rejection', message: r instanceof Error ? String(r.name) + ': ' + String(r.message) : typeof r === 'string' ? r : cut(preview(r, 1, []), MAX_PREVIEW),
               stack: r instanceof Error && r.stack ? String(r.stack) : '' });
    });
})
)JS";

} // namespace

// `ready` is pasted in unquoted as a JavaScript expression, so it must evaluate to an array where
// the text is placed, and that array must be the one whose functions are called on connection.
// WebEngineView passes "ready", the variable CHANNEL_OPEN declares, and adds this text before
// CHANNEL_CONNECT. With an empty `ready` the script's parameter would be undefined and
// `ready.push` would throw before any console method is wrapped, ending the enclosing channel
// script too. Once running, `console.log('a', {b: {c: {d: 1}}})` reports the args "a" and "{b: {c:
// {…}}}": the object at depth 2 is no longer opened.
QString PageReportScript::source(const QString &ready)
{
    return QString::fromUtf8(SCRIPT) + QLatin1Char('(') + ready + QStringLiteral(");\n");
}

} // namespace platform
