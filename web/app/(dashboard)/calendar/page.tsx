import { RouteRegion } from "@/components/layout/route-region";

export default function CalendarPage() {
  return <RouteRegion name="calendar" />;
}
