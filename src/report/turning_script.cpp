#include "report/turning_script.h"

namespace vorlan {

// Each turnable panel (<g class="turn">) carries its points as "x y z ..." in data-points (and the
// ends of its displacement vectors in data-ends), its centre, the pixels per unit (data-scale),
// the half width of the panel and the radius of the sphere that holds the points. Its lines and
// circles name their landmarks in data-a, data-b and data-i. The sums are those the page was
// written with, so the first view is the one drawn without the script; reset puts back the very
// attributes the page was written with. The text has no line comments and no "<" or "&": the page
// holds no double slash and stays well-formed XML.
const char* const kTurningScript = R"(
(function () {
  var panels = Array.prototype.slice.call(document.querySelectorAll("g.turn"));
  if (panels.length === 0) { return; }
  var numbers = function (text) { return text ? text.split(" ").map(Number) : null; };
  var names = ["x1", "y1", "x2", "y2", "cx", "cy", "r", "fill-opacity", "x", "y"];
  var first = [];
  var rotation = [1, 0, 0, 0, 1, 0, 0, 0, 1];
  var setUp = function (g) {
    var view = {
      half: Number(g.getAttribute("data-half")),
      scale: Number(g.getAttribute("data-scale")),
      reach: Number(g.getAttribute("data-reach")),
      centre: numbers(g.getAttribute("data-centre")),
      points: numbers(g.getAttribute("data-points")),
      ends: numbers(g.getAttribute("data-ends")),
      marks: g.querySelector("g.marks"),
      order: []
    };
    g.turnView = view;
    if (view.marks) { view.order = Array.prototype.slice.call(view.marks.children); }
    Array.prototype.slice.call(g.querySelectorAll("g.numbers text")).forEach(function (text) {
      var i = Number(text.getAttribute("data-i"));
      var p = view.points;
      text.turnOffset = [
        Number(text.getAttribute("x")) - (view.half + (p[3 * i] - view.centre[0]) * view.scale),
        Number(text.getAttribute("y")) - (view.half - (p[3 * i + 1] - view.centre[1]) * view.scale)
      ];
    });
  };
  panels.forEach(function (g) {
    setUp(g);
    Array.prototype.slice.call(g.querySelectorAll("line, circle, text")).forEach(function (element) {
      var kept = [];
      names.forEach(function (name) {
        if (element.hasAttribute(name)) { kept.push([name, element.getAttribute(name)]); }
      });
      first.push([element, kept]);
    });
  });

  var turned = function (view, values, i) {
    var x = values[3 * i] - view.centre[0];
    var y = values[3 * i + 1] - view.centre[1];
    var z = values[3 * i + 2] - view.centre[2];
    var r = rotation;
    return [r[0] * x + r[1] * y + r[2] * z, r[3] * x + r[4] * y + r[5] * z, r[6] * x + r[7] * y + r[8] * z];
  };
  var across = function (view, q) { return (view.half + q[0] * view.scale).toFixed(1); };
  var up = function (view, q) { return (view.half - q[1] * view.scale).toFixed(1); };
  var index = function (element, name) { return Number(element.getAttribute(name)); };

  var drawAll = function (all) {
    all.forEach(function (g) {
      var view = g.turnView;
      Array.prototype.slice.call(g.querySelectorAll("g.wire line")).forEach(function (line) {
        var a = turned(view, view.points, index(line, "data-a"));
        var b = turned(view, view.points, index(line, "data-b"));
        line.setAttribute("x1", across(view, a)); line.setAttribute("y1", up(view, a));
        line.setAttribute("x2", across(view, b)); line.setAttribute("y2", up(view, b));
      });
      Array.prototype.slice.call(g.querySelectorAll("g.vectors line")).forEach(function (line) {
        var i = index(line, "data-i");
        var a = turned(view, view.points, i);
        var b = turned(view, view.ends, i);
        line.setAttribute("x1", across(view, a)); line.setAttribute("y1", up(view, a));
        line.setAttribute("x2", across(view, b)); line.setAttribute("y2", up(view, b));
      });
      var depths = [];
      view.order.forEach(function (circle) {
        var q = turned(view, view.points, index(circle, "data-i"));
        var depth = Math.max(-1, Math.min(1, q[2] / view.reach));
        circle.setAttribute("cx", across(view, q)); circle.setAttribute("cy", up(view, q));
        circle.setAttribute("r", (2.4 * (1 + 0.4 * depth)).toFixed(1));
        circle.setAttribute("fill-opacity", (0.6 + 0.4 * depth).toFixed(2));
        depths.push([q[2], circle]);
      });
      depths.sort(function (a, b) { return a[0] - b[0]; });
      depths.forEach(function (entry) { view.marks.appendChild(entry[1]); });
      Array.prototype.slice.call(g.querySelectorAll("g.numbers text")).forEach(function (text) {
        var q = turned(view, view.points, index(text, "data-i"));
        text.setAttribute("x", (view.half + q[0] * view.scale + text.turnOffset[0]).toFixed(1));
        text.setAttribute("y", (view.half - q[1] * view.scale + text.turnOffset[1]).toFixed(1));
      });
    });
  };

  var draw = function () { drawAll(panels); };
  var turnedYet = function () {
    return rotation.some(function (value, i) { return value !== (i % 4 === 0 ? 1 : 0); });
  };

  /* The saved figure of the shapes shows them as the page does: turned, when they are. */
  var base = "data:image/svg+xml;base64,";
  Array.prototype.slice.call(document.querySelectorAll("#shapes p.svg-download a")).forEach(function (link) {
    var written = link.getAttribute("href");
    link.addEventListener("click", function () {
      if (!turnedYet()) {
        link.setAttribute("href", written);
        return;
      }
      var text = decodeURIComponent(escape(atob(written.substring(base.length))));
      var saved = new DOMParser().parseFromString(text, "image/svg+xml");
      var all = Array.prototype.slice.call(saved.querySelectorAll("g.turn"));
      all.forEach(setUp);
      drawAll(all);
      var turnedText = new XMLSerializer().serializeToString(saved);
      link.setAttribute("href", base + btoa(unescape(encodeURIComponent(turnedText))));
    });
  });

  var times = function (a, b) {
    var c = [];
    for (var row = 0; row !== 3; ++row) {
      for (var column = 0; column !== 3; ++column) {
        c.push(a[3 * row] * b[column] + a[3 * row + 1] * b[3 + column] + a[3 * row + 2] * b[6 + column]);
      }
    }
    return c;
  };
  /* A drag to the right turns the near side to the right, a drag down turns it down. */
  var turn = function (right, down) {
    var c = Math.cos(right), s = Math.sin(right);
    var aboutUp = [c, 0, s, 0, 1, 0, -s, 0, c];
    c = Math.cos(down); s = Math.sin(down);
    var aboutAcross = [1, 0, 0, 0, c, -s, 0, s, c];
    rotation = times(aboutAcross, times(aboutUp, rotation));
    draw();
  };
  var reset = function () {
    rotation = [1, 0, 0, 0, 1, 0, 0, 0, 1];
    first.forEach(function (entry) {
      entry[1].forEach(function (pair) { entry[0].setAttribute(pair[0], pair[1]); });
    });
    panels.forEach(function (g) {
      var view = g.turnView;
      view.order.forEach(function (circle) { view.marks.appendChild(circle); });
    });
  };

  var from = null;
  var pictures = [];
  panels.forEach(function (g) {
    var svg = g.ownerSVGElement;
    if (svg !== null) {
      if (pictures.indexOf(svg) === -1) { pictures.push(svg); }
    }
  });
  pictures.forEach(function (svg) {
    svg.classList.add("turnable");
    svg.setAttribute("tabindex", "0");
    svg.addEventListener("keydown", function (event) {
      var steps = { ArrowLeft: [-0.1, 0], ArrowRight: [0.1, 0], ArrowUp: [0, -0.1], ArrowDown: [0, 0.1] };
      var step = steps[event.key];
      if (step) {
        turn(step[0], step[1]);
        event.preventDefault();
      }
    });
    svg.addEventListener("pointerdown", function (event) {
      from = [event.clientX, event.clientY];
      event.preventDefault();
    });
  });
  window.addEventListener("pointermove", function (event) {
    if (from === null) { return; }
    var right = (event.clientX - from[0]) * 0.01;
    var down = (event.clientY - from[1]) * 0.01;
    from = [event.clientX, event.clientY];
    turn(right, down);
  });
  window.addEventListener("pointerup", function () { from = null; });
  window.addEventListener("pointercancel", function () { from = null; });
  Array.prototype.slice.call(document.querySelectorAll(".turn-help")).forEach(function (help) {
    help.hidden = false;
    var button = help.querySelector("button.turn-reset");
    if (button) { button.addEventListener("click", reset); }
  });
})();
)";

} // namespace vorlan
