// The page's style sheet and script, kept whole here so that the page needs nothing else.
#include "mapa/secciones.h"

namespace tovarn::mapa {

// Goes verbatim into the style element. Its selectors are tied to names made elsewhere:
// `rg-REGION` for the disk's own regions, `rg-SISTEMA-REGION` and `p-SISTEMA` for partitions, `h`
// for findings, and `luz` and `con-seleccion`, which the script toggles. The region colours set
// both fill and background because the same class paints an SVG bar part and an HTML legend
// swatch. The `!important` on `.g i.h` is needed: the script gives owned cells an inline
// background, which would otherwise hide the red of a finding. The names over the bars ignore the
// pointer, so hovering still reaches the rectangle beneath.
const char* const kEstilo = R"css(
:root{--libre:#e6e9ee;--uso:#7d8796;--bit:#e3a33b;--mal:#d7263d;--luz:#111;--tinta:#1d2330}
*{box-sizing:border-box}
body{font:14px/1.45 system-ui,-apple-system,"Segoe UI",sans-serif;margin:0;color:var(--tinta);background:#f7f8fa}
header{position:sticky;top:0;z-index:5;background:#fff;border-bottom:1px solid #d5dbe2;padding:10px 24px;box-shadow:0 1px 4px #0001}
h1{font-size:20px;margin:0}
.resumen{margin:2px 0;color:#3d4757}
#seleccion{font-size:13px;color:#3d4757;min-height:1.4em}
body.con-seleccion #seleccion{color:var(--tinta);font-weight:500}
main{padding:0 24px 48px}
section{margin-top:26px;background:#fff;border:1px solid #e1e5ea;border-radius:6px;padding:4px 18px 14px}
h2{font-size:16px;margin:12px 0 6px}
h3{font-size:14px;margin:10px 0 4px}
h4{font-size:13px;margin:10px 0 2px;font-weight:600}
h4 small,h3 small{font-weight:400;color:#5f6b7a}
p{margin:4px 0 8px;color:#3d4757}
.cols{display:flex;gap:32px;flex-wrap:wrap;align-items:flex-start}
.col{flex:1 1 560px;min-width:0}
.barra{position:relative;height:40px;border:1px solid #c9d0d8;background:var(--libre);border-radius:3px;overflow:hidden}
.barra svg{display:block;width:100%;height:40px}
.nombres span{position:absolute;top:0;line-height:40px;text-align:center;color:#fff;font-size:12px;font-weight:600;white-space:nowrap;overflow:hidden;text-overflow:ellipsis;pointer-events:none;text-shadow:0 0 3px #0006}
.barra rect{stroke:#fff;stroke-width:1px;vector-effect:non-scaling-stroke}
.barra rect:hover{opacity:.75}
.barra rect.h{stroke:var(--mal);stroke-width:3px}
.rg-cabecera{fill:#34495e;background:#34495e}.rg-mbr{fill:#9b59b6;background:#9b59b6}.rg-libre{fill:#e6e9ee;background:#e6e9ee}
.p-EXT3{fill:#2f80c1;background:#2f80c1}.p-FAT{fill:#7a5cd6;background:#7a5cd6}
.rg-EXT3-superbloque,.rg-FAT-boot{fill:#34495e;background:#34495e}
.rg-EXT3-bitmap_inodos{fill:#17a589;background:#17a589}.rg-EXT3-bitmap_bloques{fill:#58d68d;background:#58d68d}
.rg-EXT3-inodos{fill:#2f80c1;background:#2f80c1}.rg-EXT3-bloques{fill:#85c1e9;background:#85c1e9}
.rg-FAT-tablas{fill:#7a5cd6;background:#7a5cd6}.rg-FAT-datos{fill:#b9a7f0;background:#b9a7f0}
.rg-EXT3-bitacora,.rg-FAT-bitacora{fill:var(--bit);background:var(--bit)}
table.leyenda{border-collapse:collapse;font-size:12.5px;margin-top:8px}
table.leyenda td,table.leyenda th{padding:2px 10px 2px 0;border-bottom:1px solid #edf0f3;text-align:left;font-weight:400}
table.leyenda th{color:#5f6b7a}
td.n{text-align:right;font-variant-numeric:tabular-nums}
.sw{display:inline-block;width:12px;height:12px;border-radius:2px;vertical-align:-2px;margin:0 5px 0 0;border:1px solid #0002}
.sw.libre{background:var(--libre)}.sw.uso{background:var(--uso)}.sw.bit{background:var(--bit)}.sw.h{background:var(--mal)}
p.leyenda .sw{margin-left:8px}
.g{display:grid;grid-template-columns:repeat(64,8px);gap:1px;margin:4px 0 12px;width:max-content}
.g i{display:block;width:8px;height:8px;background:var(--libre);border-radius:1px}
.g i[data-estado=usado]{background:var(--uso)}
.g[data-grilla$=bitacora] i[data-estado=usado]{background:var(--bit)}
.g i.u1{background:#c3cbd6}.g i.u2{background:#9aa5b4}.g i.u3{background:#6e7a8b}.g i.u4{background:#465163}
.g[data-grilla$=bitacora] i.u1,.g[data-grilla$=bitacora] i.u2,.g[data-grilla$=bitacora] i.u3,.g[data-grilla$=bitacora] i.u4{background:var(--bit)}
.g i.h{background:var(--mal)!important}
.g i:hover{outline:2px solid #000;position:relative;z-index:2}
.g i.luz{outline:2px solid var(--luz);position:relative;z-index:1}
body.con-seleccion .g i:not(.luz){opacity:.28}
#globo{position:fixed;pointer-events:none;background:var(--tinta);color:#fff;padding:6px 9px;border-radius:4px;font-size:12px;white-space:pre-line;max-width:460px;z-index:10;box-shadow:0 2px 8px #0004}
.arbol{max-height:520px;overflow:auto;font-size:13px}
.arbol ul{list-style:none;margin:0;padding-left:18px}
.arbol>ul{padding-left:0}
.arbol a{display:inline-block;margin:1px 0;padding:0 6px;border-left:6px solid #ccd;color:inherit;text-decoration:none;border-radius:2px}
.arbol a.carpeta{font-weight:600}
.arbol a.carpeta::before{content:"▸ ";color:#8893a2}
.arbol a:hover{background:#eef2f6}
.arbol a.luz{background:var(--tinta);color:#fff}
.arbol a.h{color:var(--mal)}
.arbol small{color:#7a8594}
em.solo{color:var(--mal);font-style:normal;font-size:12px}
.caja{max-height:360px;overflow:auto;border:1px solid #e6e9ee}
table.bit{border-collapse:collapse;font-size:12px;width:100%;table-layout:fixed}
table.bit th:nth-child(1){width:50px}table.bit th:nth-child(2){width:132px}table.bit th:nth-child(3){width:17%}table.bit th:nth-child(5){width:92px}
table.bit th{position:sticky;top:0;background:#f1f3f6;text-align:left;padding:3px 6px}
table.bit td{border-bottom:1px solid #eef0f3;padding:2px 6px;vertical-align:top;word-break:break-word}
table.bit tr[data-entrada]{cursor:pointer}
table.bit tr.luz{background:#fff1bf}
table.bit tr.h td{color:var(--mal)}
.hallazgos li{color:var(--mal)}
.sano{color:#1e8449;font-weight:600}.mal{color:var(--mal);font-weight:600}
)css";

// The error handler comes first so that later failures land in data-errores. The URL fragment
// holds the selection: a click on a journal row only changes the hash, and hashchange leads
// through desde_fragmento to encender_entrada. That unlights the elements kept in `luces`, then
// lights the entry's cells, journal rows and tree links. Cells may stand for several records: with
// data-por 4, record 9 is child floor(8 / 4) = 2. So a grid must hold nothing but its cells, in
// record order. A fragment that cannot be decoded is used as written. data-listo is set only after
// the first selection succeeds.
const char* const kGuion = R"js(
window.onerror = function (mensaje) {
  var b = document.body, antes = b.getAttribute('data-errores');
  b.setAttribute('data-errores', (antes ? antes + ' | ' : '') + mensaje);
};
(function () {
  'use strict';
  var cuerpo = document.body;
  var datos = JSON.parse(document.getElementById('datos').textContent);
  var grillas = {};
  Array.prototype.forEach.call(document.querySelectorAll('[data-grilla]'), function (g) {
    grillas[g.getAttribute('data-grilla')] = g;
  });
  var nombres = {inodos: 'inodos', bloques: 'bloques', tablas: 'tablas', datos: 'datos', bitacora: 'bitácora'};

  function tono(ruta) {
    var h = 7;
    for (var i = 0; i < ruta.length; i++) h = (h * 31 + ruta.charCodeAt(i)) >>> 0;
    return h % 360;
  }
  function color(ruta) {
    return ruta === '/' ? 'hsl(210,12%,38%)' : 'hsl(' + tono(ruta) + ',65%,50%)';
  }
  Array.prototype.forEach.call(document.querySelectorAll('.g i[data-ruta]'), function (c) {
    c.style.background = color(c.getAttribute('data-ruta'));
  });
  Array.prototype.forEach.call(document.querySelectorAll('.arbol a[data-entrada]'), function (a) {
    a.style.borderLeftColor = color(a.getAttribute('data-entrada'));
  });

  function cifra(n) { return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, '.'); }
  function texto_celda(c) {
    var g = c.parentNode, d = c.dataset, paso = +g.dataset.paso, base = +g.dataset.base;
    if (d.desde) {
      var desde = +d.desde, hasta = +d.hasta;
      return g.dataset.titulo + ' ' + cifra(desde) + '–' + cifra(hasta) + '\n' + cifra(d.usados) +
        ' de ' + cifra(hasta - desde + 1) + ' en uso\nbytes ' + cifra(base + (desde - 1) * paso) +
        '–' + cifra(base + hasta * paso - 1);
    }
    var k = +d.registro, inicio = base + (k - 1) * paso;
    var t = g.dataset.nombre + ' ' + cifra(k) + ' · ' + (d.estado === 'usado' ? 'en uso' : 'libre') +
      '\nbytes ' + cifra(inicio) + '–' + cifra(inicio + paso - 1);
    var det = (datos.det[g.dataset.grilla] || {})[k];
    if (det) t += '\n' + det;
    if (d.ruta) t += '\nde ' + d.ruta;
    return t;
  }
  var globo = document.getElementById('globo');
  document.addEventListener('mouseover', function (e) {
    var c = e.target.closest ? e.target.closest('.g i') : null;
    if (!c) { globo.hidden = true; return; }
    globo.textContent = texto_celda(c);
    globo.hidden = false;
  });
  document.addEventListener('mousemove', function (e) {
    if (globo.hidden) return;
    var x = Math.min(e.clientX + 14, window.innerWidth - globo.offsetWidth - 4);
    globo.style.left = x + 'px';
    globo.style.top = (e.clientY + 16) + 'px';
  });

  var luces = [];
  function encender(el) { el.classList.add('luz'); luces.push(el); }
  function seleccionar(ruta) {
    var t0 = performance.now();
    encender_entrada(ruta);
    cuerpo.setAttribute('data-ms-seleccion', (performance.now() - t0).toFixed(1));
  }
  function encender_entrada(ruta) {
    luces.forEach(function (el) { el.classList.remove('luz'); });
    luces = [];
    cuerpo.setAttribute('data-seleccion', ruta);
    cuerpo.classList.toggle('con-seleccion', ruta !== '');
    var panel = document.getElementById('seleccion');
    if (ruta === '') { panel.textContent = 'Elija una entrada de los árboles (parte 4) para ver dónde están sus registros.'; return; }
    var ent = datos.ent[ruta] || {}, partes = [];
    Object.keys(ent).forEach(function (sistema) {
      var lista = [];
      Object.keys(ent[sistema]).forEach(function (region) {
        var numeros = ent[sistema][region], g = grillas[sistema + ' ' + region];
        if (g) {
          var por = +g.dataset.por;
          numeros.forEach(function (k) {
            var c = g.children[Math.floor((k - 1) / por)];
            if (c) encender(c);
          });
        }
        if (region === 'bitacora') {
          numeros.forEach(function (k) {
            var fila = document.getElementById('b-' + sistema + '-' + k);
            if (fila) encender(fila);
          });
        }
        lista.push(nombres[region] + ' ' + numeros.join(', '));
      });
      partes.push(sistema + ': ' + (lista.length ? lista.join('; ') : 'nada'));
    });
    var en = [];
    Array.prototype.forEach.call(document.querySelectorAll('.arbol a[data-entrada]'), function (a) {
      if (a.getAttribute('data-entrada') !== ruta) return;
      encender(a);
      en.push(a.closest('.arbol').getAttribute('data-arbol'));
    });
    var arboles = Array.prototype.map.call(document.querySelectorAll('.arbol'), function (a) { return a.getAttribute('data-arbol'); });
    var faltan = arboles.filter(function (s) { return en.indexOf(s) < 0; });
    var par = en.length === 0 ? 'no está en ningún árbol (solo en la bitácora)' :
      faltan.length === 0 ? 'está en ' + en.join(' y ') : 'sin par en ' + faltan.join(' y ');
    panel.textContent = 'Selección: ' + ruta + ' — ' + par + ' · ' + (partes.length ? partes.join(' · ') : 'ningún registro');
  }
  function desde_fragmento() {
    var h = location.hash, ruta = '';
    if (h.indexOf('#ruta=') === 0) {
      ruta = h.slice(6);
      try { ruta = decodeURIComponent(ruta); } catch (e) { /* left as written */ }
    }
    seleccionar(ruta);
  }
  document.addEventListener('click', function (e) {
    var fila = e.target.closest ? e.target.closest('tr[data-entrada]') : null;
    if (fila) location.hash = '#ruta=' + encodeURIComponent(fila.getAttribute('data-entrada')).replace(/%2F/g, '/');
  });
  window.addEventListener('hashchange', desde_fragmento);
  desde_fragmento();
  cuerpo.setAttribute('data-listo', '1');
  // Since the navigation began: the page read, drawn and made to work.
  cuerpo.setAttribute('data-ms-listo', performance.now().toFixed(1));
})();
)js";

}  // namespace tovarn::mapa
