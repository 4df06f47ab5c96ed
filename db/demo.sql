/*
  Demo catalogue: four laboratory instruments with their modules, assemblies,
  parts and materials. Quantities of materials are grams.
  Identifiers by class: devices 1xx, modules 2xx, assemblies 3xx, parts 4xx,
  materials 5xx.
*/

insert into TMECHANISM (ID, CLASS, NAME) values (101, 'Прибор', 'Осциллограф цифровой двухканальный ОЦ-2');
insert into TMECHANISM (ID, CLASS, NAME) values (102, 'Прибор', 'Генератор сигналов функциональный ГФ-20');
insert into TMECHANISM (ID, CLASS, NAME) values (103, 'Прибор', 'Источник питания лабораторный двухканальный ИП-2х30');
insert into TMECHANISM (ID, CLASS, NAME) values (104, 'Прибор', 'Мультиметр цифровой настольный МЦ-4');
insert into TMECHANISM (ID, CLASS, NAME) values (201, 'Модуль', 'Модуль входной двухканальный');
insert into TMECHANISM (ID, CLASS, NAME) values (202, 'Модуль', 'Модуль АЦП');
insert into TMECHANISM (ID, CLASS, NAME) values (203, 'Модуль', 'Модуль цифровой обработки');
insert into TMECHANISM (ID, CLASS, NAME) values (204, 'Модуль', 'Модуль индикации и управления');
insert into TMECHANISM (ID, CLASS, NAME) values (205, 'Модуль', 'Модуль питания сетевой');
insert into TMECHANISM (ID, CLASS, NAME) values (206, 'Модуль', 'Модуль синтезатора частоты');
insert into TMECHANISM (ID, CLASS, NAME) values (207, 'Модуль', 'Модуль выходного усилителя');
insert into TMECHANISM (ID, CLASS, NAME) values (208, 'Модуль', 'Модуль силовой');
insert into TMECHANISM (ID, CLASS, NAME) values (209, 'Модуль', 'Модуль стабилизатора канала');
insert into TMECHANISM (ID, CLASS, NAME) values (210, 'Модуль', 'Модуль измерительный');
insert into TMECHANISM (ID, CLASS, NAME) values (211, 'Модуль', 'Модуль интерфейса USB');
insert into TMECHANISM (ID, CLASS, NAME) values (301, 'Узел', 'Корпус в сборе');
insert into TMECHANISM (ID, CLASS, NAME) values (302, 'Узел', 'Панель передняя осциллографа в сборе');
insert into TMECHANISM (ID, CLASS, NAME) values (303, 'Узел', 'Панель передняя генератора в сборе');
insert into TMECHANISM (ID, CLASS, NAME) values (304, 'Узел', 'Панель передняя источника питания в сборе');
insert into TMECHANISM (ID, CLASS, NAME) values (305, 'Узел', 'Панель передняя мультиметра в сборе');
insert into TMECHANISM (ID, CLASS, NAME) values (306, 'Узел', 'Панель задняя в сборе');
insert into TMECHANISM (ID, CLASS, NAME) values (307, 'Узел', 'Трансформатор сетевой ТС-40');
insert into TMECHANISM (ID, CLASS, NAME) values (308, 'Узел', 'Катушка трансформатора ТС-40');
insert into TMECHANISM (ID, CLASS, NAME) values (309, 'Узел', 'Трансформатор силовой ТС-250');
insert into TMECHANISM (ID, CLASS, NAME) values (310, 'Узел', 'Катушка трансформатора ТС-250');
insert into TMECHANISM (ID, CLASS, NAME) values (311, 'Узел', 'Плата выпрямителя и фильтра');
insert into TMECHANISM (ID, CLASS, NAME) values (312, 'Узел', 'Плата входного тракта');
insert into TMECHANISM (ID, CLASS, NAME) values (313, 'Узел', 'Аттенюатор входной');
insert into TMECHANISM (ID, CLASS, NAME) values (314, 'Узел', 'Плата АЦП');
insert into TMECHANISM (ID, CLASS, NAME) values (315, 'Узел', 'Плата процессорная');
insert into TMECHANISM (ID, CLASS, NAME) values (316, 'Узел', 'Блок индикации ЖК');
insert into TMECHANISM (ID, CLASS, NAME) values (317, 'Узел', 'Клавиатура плёночная');
insert into TMECHANISM (ID, CLASS, NAME) values (318, 'Узел', 'Плата синтезатора');
insert into TMECHANISM (ID, CLASS, NAME) values (319, 'Узел', 'Узел опорного генератора');
insert into TMECHANISM (ID, CLASS, NAME) values (320, 'Узел', 'Плата усилителя мощности');
insert into TMECHANISM (ID, CLASS, NAME) values (321, 'Узел', 'Радиатор с транзисторами в сборе');
insert into TMECHANISM (ID, CLASS, NAME) values (322, 'Узел', 'Плата стабилизатора');
insert into TMECHANISM (ID, CLASS, NAME) values (323, 'Узел', 'Блок регулирующих транзисторов');
insert into TMECHANISM (ID, CLASS, NAME) values (324, 'Узел', 'Вентилятор в сборе');
insert into TMECHANISM (ID, CLASS, NAME) values (325, 'Узел', 'Плата измерительная');
insert into TMECHANISM (ID, CLASS, NAME) values (326, 'Узел', 'Делитель входной прецизионный');
insert into TMECHANISM (ID, CLASS, NAME) values (327, 'Узел', 'Блок индикации светодиодный');
insert into TMECHANISM (ID, CLASS, NAME) values (328, 'Узел', 'Плата интерфейса USB');
insert into TMECHANISM (ID, CLASS, NAME) values (329, 'Узел', 'Жгут сетевой');
insert into TMECHANISM (ID, CLASS, NAME) values (330, 'Узел', 'Жгут межплатный');
insert into TMECHANISM (ID, CLASS, NAME) values (331, 'Узел', 'Экран платы в сборе');
insert into TMECHANISM (ID, CLASS, NAME) values (332, 'Узел', 'Блок органов управления');
insert into TMECHANISM (ID, CLASS, NAME) values (401, 'Деталь', 'Винт М3х8 ГОСТ 17473-80');
insert into TMECHANISM (ID, CLASS, NAME) values (402, 'Деталь', 'Винт М3х12 ГОСТ 17473-80');
insert into TMECHANISM (ID, CLASS, NAME) values (403, 'Деталь', 'Винт М4х10 ГОСТ 17473-80');
insert into TMECHANISM (ID, CLASS, NAME) values (404, 'Деталь', 'Гайка М3 ГОСТ 5915-70');
insert into TMECHANISM (ID, CLASS, NAME) values (405, 'Деталь', 'Гайка М4 ГОСТ 5915-70');
insert into TMECHANISM (ID, CLASS, NAME) values (406, 'Деталь', 'Шайба 3 ГОСТ 11371-78');
insert into TMECHANISM (ID, CLASS, NAME) values (407, 'Деталь', 'Шайба пружинная 3 ГОСТ 6402-70');
insert into TMECHANISM (ID, CLASS, NAME) values (408, 'Деталь', 'Шайба 4 ГОСТ 11371-78');
insert into TMECHANISM (ID, CLASS, NAME) values (409, 'Деталь', 'Стойка М3х10 латунная');
insert into TMECHANISM (ID, CLASS, NAME) values (410, 'Деталь', 'Саморез 2,9х9,5 DIN 7981');
insert into TMECHANISM (ID, CLASS, NAME) values (411, 'Деталь', 'Резистор С2-33Н-0,25-10 кОм ±5%');
insert into TMECHANISM (ID, CLASS, NAME) values (412, 'Деталь', 'Резистор С2-33Н-0,25-1 кОм ±5%');
insert into TMECHANISM (ID, CLASS, NAME) values (413, 'Деталь', 'Резистор С2-29В-0,125-100 кОм ±0,1%');
insert into TMECHANISM (ID, CLASS, NAME) values (414, 'Деталь', 'Резистор 0603 10 кОм ±1%');
insert into TMECHANISM (ID, CLASS, NAME) values (415, 'Деталь', 'Резистор С5-16МВ-2 Вт-0,1 Ом');
insert into TMECHANISM (ID, CLASS, NAME) values (416, 'Деталь', 'Конденсатор К10-17б 0,1 мкФ');
insert into TMECHANISM (ID, CLASS, NAME) values (417, 'Деталь', 'Конденсатор К50-35 2200 мкФ х 50 В');
insert into TMECHANISM (ID, CLASS, NAME) values (418, 'Деталь', 'Конденсатор К73-17 0,47 мкФ х 630 В');
insert into TMECHANISM (ID, CLASS, NAME) values (419, 'Деталь', 'Конденсатор 0603 0,1 мкФ');
insert into TMECHANISM (ID, CLASS, NAME) values (420, 'Деталь', 'Конденсатор подстроечный КТ4-23 5/20 пФ');
insert into TMECHANISM (ID, CLASS, NAME) values (421, 'Деталь', 'Диод 1N4007');
insert into TMECHANISM (ID, CLASS, NAME) values (422, 'Деталь', 'Мост диодный KBU810');
insert into TMECHANISM (ID, CLASS, NAME) values (423, 'Деталь', 'Стабилитрон BZX55C5V1');
insert into TMECHANISM (ID, CLASS, NAME) values (424, 'Деталь', 'Транзистор КТ819Г');
insert into TMECHANISM (ID, CLASS, NAME) values (425, 'Деталь', 'Транзистор КТ3102Б');
insert into TMECHANISM (ID, CLASS, NAME) values (426, 'Деталь', 'Транзистор IRF540N');
insert into TMECHANISM (ID, CLASS, NAME) values (427, 'Деталь', 'Микросхема АЦП AD9288');
insert into TMECHANISM (ID, CLASS, NAME) values (428, 'Деталь', 'Микросхема ПЛИС EP4CE6E22C8N');
insert into TMECHANISM (ID, CLASS, NAME) values (429, 'Деталь', 'Микроконтроллер STM32F407VGT6');
insert into TMECHANISM (ID, CLASS, NAME) values (430, 'Деталь', 'Микросхема ОУ AD8065');
insert into TMECHANISM (ID, CLASS, NAME) values (431, 'Деталь', 'Микросхема стабилизатора LM317T');
insert into TMECHANISM (ID, CLASS, NAME) values (432, 'Деталь', 'Микросхема синтезатора AD9833');
insert into TMECHANISM (ID, CLASS, NAME) values (433, 'Деталь', 'Микросхема интерфейса FT232RL');
insert into TMECHANISM (ID, CLASS, NAME) values (434, 'Деталь', 'Микросхема АЦП ICL7107');
insert into TMECHANISM (ID, CLASS, NAME) values (435, 'Деталь', 'Резонатор кварцевый 8 МГц HC-49S');
insert into TMECHANISM (ID, CLASS, NAME) values (436, 'Деталь', 'Генератор кварцевый 100 МГц');
insert into TMECHANISM (ID, CLASS, NAME) values (437, 'Деталь', 'Реле РЭС-49');
insert into TMECHANISM (ID, CLASS, NAME) values (438, 'Деталь', 'Дисплей ЖК TFT 5,7 дюйма 320х240');
insert into TMECHANISM (ID, CLASS, NAME) values (439, 'Деталь', 'Индикатор светодиодный 4-разрядный');
insert into TMECHANISM (ID, CLASS, NAME) values (440, 'Деталь', 'Светодиод АЛ307БМ');
insert into TMECHANISM (ID, CLASS, NAME) values (441, 'Деталь', 'Розетка BNC приборная');
insert into TMECHANISM (ID, CLASS, NAME) values (442, 'Деталь', 'Розетка USB-B на плату');
insert into TMECHANISM (ID, CLASS, NAME) values (443, 'Деталь', 'Вилка сетевая IEC C14 приборная');
insert into TMECHANISM (ID, CLASS, NAME) values (444, 'Деталь', 'Гнездо клеммное 4 мм');
insert into TMECHANISM (ID, CLASS, NAME) values (445, 'Деталь', 'Вставка плавкая ВП2Б-1В 1 А');
insert into TMECHANISM (ID, CLASS, NAME) values (446, 'Деталь', 'Держатель вставки плавкой ДВП4-1');
insert into TMECHANISM (ID, CLASS, NAME) values (447, 'Деталь', 'Выключатель сетевой клавишный');
insert into TMECHANISM (ID, CLASS, NAME) values (448, 'Деталь', 'Энкодер механический EC11');
insert into TMECHANISM (ID, CLASS, NAME) values (449, 'Деталь', 'Ручка регулятора 20 мм');
insert into TMECHANISM (ID, CLASS, NAME) values (450, 'Деталь', 'Кнопка тактовая 6х6 мм');
insert into TMECHANISM (ID, CLASS, NAME) values (451, 'Деталь', 'Плата печатная входного тракта');
insert into TMECHANISM (ID, CLASS, NAME) values (452, 'Деталь', 'Плата печатная АЦП');
insert into TMECHANISM (ID, CLASS, NAME) values (453, 'Деталь', 'Плата печатная процессорная');
insert into TMECHANISM (ID, CLASS, NAME) values (454, 'Деталь', 'Плата печатная синтезатора');
insert into TMECHANISM (ID, CLASS, NAME) values (455, 'Деталь', 'Плата печатная усилителя мощности');
insert into TMECHANISM (ID, CLASS, NAME) values (456, 'Деталь', 'Плата печатная выпрямителя');
insert into TMECHANISM (ID, CLASS, NAME) values (457, 'Деталь', 'Плата печатная стабилизатора');
insert into TMECHANISM (ID, CLASS, NAME) values (458, 'Деталь', 'Плата печатная измерительная');
insert into TMECHANISM (ID, CLASS, NAME) values (459, 'Деталь', 'Плата печатная интерфейса USB');
insert into TMECHANISM (ID, CLASS, NAME) values (460, 'Деталь', 'Магнитопровод ШЛ20х32');
insert into TMECHANISM (ID, CLASS, NAME) values (461, 'Деталь', 'Магнитопровод ШЛ32х50');
insert into TMECHANISM (ID, CLASS, NAME) values (462, 'Деталь', 'Каркас катушки ШЛ20');
insert into TMECHANISM (ID, CLASS, NAME) values (463, 'Деталь', 'Каркас катушки ШЛ32');
insert into TMECHANISM (ID, CLASS, NAME) values (464, 'Деталь', 'Радиатор игольчатый 60х60');
insert into TMECHANISM (ID, CLASS, NAME) values (465, 'Деталь', 'Панель передняя');
insert into TMECHANISM (ID, CLASS, NAME) values (466, 'Деталь', 'Панель задняя');
insert into TMECHANISM (ID, CLASS, NAME) values (467, 'Деталь', 'Кожух');
insert into TMECHANISM (ID, CLASS, NAME) values (468, 'Деталь', 'Основание корпуса');
insert into TMECHANISM (ID, CLASS, NAME) values (469, 'Деталь', 'Ножка корпуса');
insert into TMECHANISM (ID, CLASS, NAME) values (470, 'Деталь', 'Экран электромагнитный');
insert into TMECHANISM (ID, CLASS, NAME) values (471, 'Деталь', 'Вентилятор 60х60 12 В');
insert into TMECHANISM (ID, CLASS, NAME) values (472, 'Деталь', 'Стекло защитное индикатора');
insert into TMECHANISM (ID, CLASS, NAME) values (473, 'Деталь', 'Плёнка лицевая клавиатуры');
insert into TMECHANISM (ID, CLASS, NAME) values (474, 'Деталь', 'Прокладка теплопроводящая ТО-220');
insert into TMECHANISM (ID, CLASS, NAME) values (475, 'Деталь', 'Хомут кабельный 2,5х100');
insert into TMECHANISM (ID, CLASS, NAME) values (476, 'Деталь', 'Скоба крепления трансформатора');
insert into TMECHANISM (ID, CLASS, NAME) values (501, 'Материал', 'Сталь листовая 08кп ГОСТ 16523-97');
insert into TMECHANISM (ID, CLASS, NAME) values (502, 'Материал', 'Сталь 20 пруток калиброванный');
insert into TMECHANISM (ID, CLASS, NAME) values (503, 'Материал', 'Сталь электротехническая 3413 лента 0,35 мм');
insert into TMECHANISM (ID, CLASS, NAME) values (504, 'Материал', 'Алюминиевый сплав АМг3 лист 2 мм');
insert into TMECHANISM (ID, CLASS, NAME) values (505, 'Материал', 'Латунь Л63 пруток');
insert into TMECHANISM (ID, CLASS, NAME) values (506, 'Материал', 'Медь М1 лента');
insert into TMECHANISM (ID, CLASS, NAME) values (507, 'Материал', 'Провод обмоточный ПЭТВ-2 0,5 мм');
insert into TMECHANISM (ID, CLASS, NAME) values (508, 'Материал', 'Провод обмоточный ПЭТВ-2 1,25 мм');
insert into TMECHANISM (ID, CLASS, NAME) values (509, 'Материал', 'Провод монтажный МГТФ 0,35');
insert into TMECHANISM (ID, CLASS, NAME) values (510, 'Материал', 'Стеклотекстолит СФ-2-35-1,5');
insert into TMECHANISM (ID, CLASS, NAME) values (511, 'Материал', 'Припой ПОС-61');
insert into TMECHANISM (ID, CLASS, NAME) values (512, 'Материал', 'Флюс ФКСп');
insert into TMECHANISM (ID, CLASS, NAME) values (513, 'Материал', 'Полиамид ПА-6');
insert into TMECHANISM (ID, CLASS, NAME) values (514, 'Материал', 'Поликарбонат прозрачный');
insert into TMECHANISM (ID, CLASS, NAME) values (515, 'Материал', 'АБС-пластик');
insert into TMECHANISM (ID, CLASS, NAME) values (516, 'Материал', 'Резина силиконовая');
insert into TMECHANISM (ID, CLASS, NAME) values (517, 'Материал', 'Лак электроизоляционный МЛ-92');
insert into TMECHANISM (ID, CLASS, NAME) values (518, 'Материал', 'Эмаль ПФ-115 серая');
insert into TMECHANISM (ID, CLASS, NAME) values (519, 'Материал', 'Паста теплопроводная КПТ-8');
insert into TMECHANISM (ID, CLASS, NAME) values (520, 'Материал', 'Плёнка полиэфирная ПЭТ 0,1 мм');
insert into TMECHANISM (ID, CLASS, NAME) values (521, 'Материал', 'Трубка термоусадочная ТУТ 4/2');

/* Осциллограф цифровой двухканальный ОЦ-2 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (101, 201, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (101, 202, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (101, 203, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (101, 204, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (101, 205, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (101, 211, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (101, 301, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (101, 302, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (101, 306, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (101, 401, 8);
/* Генератор сигналов функциональный ГФ-20 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (102, 205, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (102, 206, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (102, 207, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (102, 301, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (102, 303, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (102, 306, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (102, 401, 8);
/* Источник питания лабораторный двухканальный ИП-2х30 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (103, 208, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (103, 209, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (103, 301, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (103, 304, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (103, 306, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (103, 330, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (103, 401, 8);
/* Мультиметр цифровой настольный МЦ-4 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (104, 205, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (104, 210, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (104, 211, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (104, 301, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (104, 305, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (104, 306, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (104, 401, 8);
/* Модуль входной двухканальный */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (201, 312, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (201, 331, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (201, 401, 4);
/* Модуль АЦП */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (202, 314, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (202, 331, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (202, 330, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (202, 401, 4);
/* Модуль цифровой обработки */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (203, 315, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (203, 330, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (203, 401, 4);
/* Модуль индикации и управления */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (204, 316, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (204, 330, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (204, 402, 4);
/* Модуль питания сетевой */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (205, 307, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (205, 311, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (205, 329, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (205, 409, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (205, 401, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (205, 404, 4);
/* Модуль синтезатора частоты */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (206, 318, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (206, 331, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (206, 330, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (206, 401, 4);
/* Модуль выходного усилителя */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (207, 320, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (207, 330, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (207, 402, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (207, 401, 4);
/* Модуль силовой */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (208, 309, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (208, 311, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (208, 324, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (208, 329, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (208, 409, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (208, 401, 4);
/* Модуль стабилизатора канала */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (209, 322, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (209, 330, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (209, 401, 4);
/* Модуль измерительный */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (210, 325, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (210, 331, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (210, 330, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (210, 401, 4);
/* Модуль интерфейса USB */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (211, 328, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (211, 330, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (211, 401, 2);
/* Корпус в сборе */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (301, 467, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (301, 468, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (301, 469, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (301, 410, 6);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (301, 401, 4);
/* Панель передняя осциллографа в сборе */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (302, 465, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (302, 441, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (302, 448, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (302, 449, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (302, 317, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (302, 401, 4);
/* Панель передняя генератора в сборе */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (303, 465, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (303, 441, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (303, 448, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (303, 449, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (303, 317, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (303, 401, 4);
/* Панель передняя источника питания в сборе */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (304, 465, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (304, 444, 6);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (304, 449, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (304, 327, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (304, 447, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (304, 401, 4);
/* Панель передняя мультиметра в сборе */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (305, 465, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (305, 444, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (305, 449, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (305, 332, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (305, 401, 4);
/* Панель задняя в сборе */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (306, 466, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (306, 443, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (306, 446, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (306, 445, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (306, 401, 6);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (306, 404, 2);
/* Трансформатор сетевой ТС-40 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (307, 460, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (307, 308, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (307, 476, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (307, 403, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (307, 405, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (307, 408, 4);
/* Катушка трансформатора ТС-40 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (308, 462, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (308, 507, 180);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (308, 517, 15);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (308, 521, 2);
/* Трансформатор силовой ТС-250 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (309, 461, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (309, 310, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (309, 476, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (309, 403, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (309, 405, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (309, 408, 4);
/* Катушка трансформатора ТС-250 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (310, 463, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (310, 508, 950);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (310, 517, 60);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (310, 521, 4);
/* Плата выпрямителя и фильтра */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (311, 456, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (311, 422, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (311, 418, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (311, 417, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (311, 416, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (311, 431, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (311, 411, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (311, 511, 6);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (311, 512, 2);
/* Плата входного тракта */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (312, 451, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (312, 313, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (312, 430, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (312, 437, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (312, 416, 12);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (312, 411, 10);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (312, 511, 5);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (312, 512, 2);
/* Аттенюатор входной */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (313, 413, 6);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (313, 420, 3);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (313, 412, 4);
/* Плата АЦП */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (314, 452, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (314, 427, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (314, 436, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (314, 419, 24);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (314, 414, 16);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (314, 511, 4);
/* Плата процессорная */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (315, 453, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (315, 428, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (315, 429, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (315, 435, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (315, 419, 40);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (315, 414, 30);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (315, 409, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (315, 401, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (315, 511, 6);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (315, 512, 3);
/* Блок индикации ЖК */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (316, 438, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (316, 472, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (316, 409, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (316, 401, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (316, 404, 4);
/* Клавиатура плёночная */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (317, 473, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (317, 450, 12);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (317, 520, 4);
/* Плата синтезатора */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (318, 454, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (318, 432, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (318, 319, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (318, 430, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (318, 416, 10);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (318, 411, 8);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (318, 511, 4);
/* Узел опорного генератора */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (319, 435, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (319, 425, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (319, 416, 3);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (319, 412, 3);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (319, 470, 1);
/* Плата усилителя мощности */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (320, 455, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (320, 321, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (320, 430, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (320, 416, 8);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (320, 412, 6);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (320, 511, 5);
/* Радиатор с транзисторами в сборе */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (321, 464, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (321, 424, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (321, 474, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (321, 402, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (321, 404, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (321, 407, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (321, 519, 3);
/* Плата стабилизатора */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (322, 457, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (322, 323, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (322, 431, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (322, 423, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (322, 421, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (322, 417, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (322, 416, 6);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (322, 411, 6);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (322, 511, 5);
/* Блок регулирующих транзисторов */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (323, 464, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (323, 426, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (323, 415, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (323, 474, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (323, 402, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (323, 404, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (323, 407, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (323, 519, 4);
/* Вентилятор в сборе */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (324, 471, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (324, 402, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (324, 404, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (324, 406, 4);
/* Плата измерительная */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (325, 458, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (325, 326, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (325, 434, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (325, 416, 8);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (325, 411, 6);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (325, 437, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (325, 511, 4);
/* Делитель входной прецизионный */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (326, 413, 8);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (326, 420, 1);
/* Блок индикации светодиодный */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (327, 439, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (327, 440, 3);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (327, 472, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (327, 409, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (327, 401, 2);
/* Плата интерфейса USB */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (328, 459, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (328, 433, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (328, 442, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (328, 419, 6);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (328, 414, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (328, 511, 2);
/* Жгут сетевой */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (329, 509, 3);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (329, 521, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (329, 475, 3);
/* Жгут межплатный */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (330, 509, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (330, 521, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (330, 475, 2);
/* Экран платы в сборе */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (331, 470, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (331, 409, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (331, 401, 4);
/* Блок органов управления */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (332, 448, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (332, 449, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (332, 450, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (332, 440, 2);
/* Винт М3х8 ГОСТ 17473-80 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (401, 502, 1);
/* Винт М3х12 ГОСТ 17473-80 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (402, 502, 1);
/* Винт М4х10 ГОСТ 17473-80 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (403, 502, 2);
/* Гайка М3 ГОСТ 5915-70 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (404, 502, 1);
/* Гайка М4 ГОСТ 5915-70 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (405, 502, 2);
/* Шайба 3 ГОСТ 11371-78 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (406, 501, 1);
/* Шайба пружинная 3 ГОСТ 6402-70 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (407, 502, 1);
/* Шайба 4 ГОСТ 11371-78 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (408, 501, 1);
/* Стойка М3х10 латунная */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (409, 505, 3);
/* Саморез 2,9х9,5 DIN 7981 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (410, 502, 1);
/* Ручка регулятора 20 мм */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (449, 515, 6);
/* Плата печатная входного тракта */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (451, 510, 30);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (451, 506, 4);
/* Плата печатная АЦП */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (452, 510, 25);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (452, 506, 3);
/* Плата печатная процессорная */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (453, 510, 40);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (453, 506, 5);
/* Плата печатная синтезатора */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (454, 510, 25);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (454, 506, 3);
/* Плата печатная усилителя мощности */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (455, 510, 35);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (455, 506, 6);
/* Плата печатная выпрямителя */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (456, 510, 20);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (456, 506, 4);
/* Плата печатная стабилизатора */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (457, 510, 20);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (457, 506, 3);
/* Плата печатная измерительная */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (458, 510, 25);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (458, 506, 3);
/* Плата печатная интерфейса USB */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (459, 510, 10);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (459, 506, 1);
/* Магнитопровод ШЛ20х32 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (460, 503, 450);
/* Магнитопровод ШЛ32х50 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (461, 503, 1800);
/* Каркас катушки ШЛ20 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (462, 513, 25);
/* Каркас катушки ШЛ32 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (463, 513, 60);
/* Радиатор игольчатый 60х60 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (464, 504, 90);
/* Панель передняя */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (465, 504, 180);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (465, 518, 12);
/* Панель задняя */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (466, 504, 150);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (466, 518, 10);
/* Кожух */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (467, 501, 650);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (467, 518, 35);
/* Основание корпуса */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (468, 501, 520);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (468, 518, 25);
/* Ножка корпуса */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (469, 516, 4);
/* Экран электромагнитный */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (470, 506, 40);
/* Стекло защитное индикатора */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (472, 514, 30);
/* Плёнка лицевая клавиатуры */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (473, 520, 8);
/* Прокладка теплопроводящая ТО-220 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (474, 516, 2);
/* Хомут кабельный 2,5х100 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (475, 513, 1);
/* Скоба крепления трансформатора */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (476, 501, 60);

insert into TACCOUNT (LOGIN, PWORD) values ('Администратор', 'admin');
insert into TACCOUNT (LOGIN, PWORD) values ('Пользователь', 'user');

commit;
