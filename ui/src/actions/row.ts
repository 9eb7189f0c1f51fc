import type { ResultItem } from '../results/types';

export const isAppRow = (row: ResultItem) => row.resultKind === 'app';
