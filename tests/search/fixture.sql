/* Mechanisms for the search: letter case, digits in names, signs, quotes and wildcards. */
insert into TMECHANISM (ID, CLASS, NAME) values (-5, 'Деталь', 'Шайба отрицательная');
insert into TMECHANISM (ID, CLASS, NAME) values (5, 'Деталь', 'Фильтр 302М');
insert into TMECHANISM (ID, CLASS, NAME) values (12, 'Деталь', 'Винт М3x12');
insert into TMECHANISM (ID, CLASS, NAME) values (120, 'Узел', 'Розетка приборная');
insert into TMECHANISM (ID, CLASS, NAME) values (121, 'Деталь', 'РОЗЕТКА сетевая');
insert into TMECHANISM (ID, CLASS, NAME) values (122, 'Деталь', 'Вилка к розетке');
insert into TMECHANISM (ID, CLASS, NAME) values (300, 'Материал', 'Смесь 50%');
insert into TMECHANISM (ID, CLASS, NAME) values (301, 'Материал', 'Смесь 500');
insert into TMECHANISM (ID, CLASS, NAME) values (302, 'Материал', 'Клей O''Neil');
insert into TMECHANISM (ID, CLASS, NAME) values (303, 'Материал', 'Ёлочная игрушка');
insert into TMECHANISM (ID, CLASS, NAME) values (304, 'Прибор', 'Прибор 12 каналов');
commit;
